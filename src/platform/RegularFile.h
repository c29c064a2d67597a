#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace vesk::platform {

// A regular file open for reading, closed when it goes.
struct RegularFile {
    struct Closer {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<std::FILE, Closer> file;
    std::uint64_t size = 0;

    // Opens path; file is empty when it cannot be opened or is no regular
    // file (a folder, a device, a pipe that would never end).
    explicit RegularFile(const std::string& path) : file(std::fopen(path.c_str(), "rb")) {
        struct stat info {};
        if (file && (::fstat(::fileno(file.get()), &info) != 0 || !S_ISREG(info.st_mode)))
            file.reset();
        else if (file)
            size = static_cast<std::uint64_t>(info.st_size);
    }
};

}  // namespace vesk::platform
