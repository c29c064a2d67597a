#pragma once

#include <cstdlib>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace vesk::test {

// Sets environment variables for one test and removes them when it ends.
struct ScopedEnv {
    ScopedEnv(std::initializer_list<std::pair<std::string, std::string>> values) {
        for (const auto& [key, value] : values) {
            ::setenv(key.c_str(), value.c_str(), 1);
            keys.push_back(key);
        }
    }
    ~ScopedEnv() {
        for (const std::string& key : keys)
            ::unsetenv(key.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

    std::vector<std::string> keys;
};

}  // namespace vesk::test
