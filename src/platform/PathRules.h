#pragma once

#include <string>
#include <string_view>

namespace vesk::platform {

// How paths are cut and joined: which characters end a folder part, and which
// one joins a folder and a name. Windows paths end a folder part at a
// backslash or a drive colon; native Linux paths at a slash.
struct PathRules {
    std::string_view separators;
    char joiner;

    static constexpr PathRules windows() { return {"\\:", '\\'}; }
    static constexpr PathRules posix() { return {"/", '/'}; }
    static constexpr PathRules native() {
#ifdef _WIN32
        return windows();
#else
        return posix();
#endif
    }

    // The text up to and including the last separator; empty when there is none.
    std::string folderPart(std::string_view path) const;
    // The text after the last separator; the whole text when there is none.
    std::string fileNamePart(std::string_view path) const;
    // folder, the joiner and name, with no normalising of doubled separators.
    std::string join(std::string_view folder, std::string_view name) const;
    bool isSeparator(char c) const {
        return separators.find(c) != std::string_view::npos;
    }
};

}  // namespace vesk::platform
