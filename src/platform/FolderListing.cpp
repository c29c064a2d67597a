/*
 * Finds files by name where letter case should not count. The extension search probes one spelling
 * after another with fileExists, while listFiles reads the folder itself and keeps the regular
 * files whose names matchesMask accepts. Nothing is remembered between calls.
 */
#include <sys/stat.h>

#include <dirent.h>
#include <algorithm>

#include "platform/FileSystem.h"
#include "platform/TextCase.h"

// The files of a folder: masks, listings, a name in any letter case.
namespace vesk::platform::fs {

std::optional<std::string> findFileAnyExtensionCase(const std::string& stem,
                                                    std::string_view extension) {
    std::vector<size_t> letters;  // positions of the extension's letters
    // At most 8 letters vary, which bounds the probes to 256 mixes and the given spelling; letters
    // after the eighth stay as given.
    for (size_t i = 0; i < extension.size() && letters.size() < 8; ++i) {
        if (lowerAscii(extension[i]) != upperAscii(extension[i]))
            letters.push_back(i);
    }
    // Bit i of a mask puts letter i in capitals.
    const auto spelling = [&](unsigned mask) {
        std::string text{extension};
        for (size_t i = 0; i < letters.size(); ++i) {
            char& c = text[letters[i]];
            c = (mask & (1u << i)) ? upperAscii(c) : lowerAscii(c);
        }
        return text;
    };
    // ".stg" has 3 letters, so all is 7 and masks 1 to 6 are the mixed spellings; mask 1 gives
    // ".Stg". Without letters all is 0 and the loop adds nothing.
    const unsigned all = (1u << letters.size()) - 1;
    std::vector<std::string> tried{std::string{extension}, spelling(0), spelling(all)};
    for (unsigned mask = 1; mask < all; ++mask)
        tried.push_back(spelling(mask));
    for (size_t i = 0; i < tried.size(); ++i) {
        if (std::find(tried.begin(), tried.begin() + static_cast<long>(i), tried[i]) !=
            tried.begin() + static_cast<long>(i)) {
            continue;  // already probed
        }
        if (fileExists(stem + tried[i]))
            return stem + tried[i];
    }
    return std::nullopt;
}

bool matchesMask(std::string_view name, std::string_view mask) {
    // Iterative wildcard match with backtracking to the last '*'.
    size_t n = 0, m = 0, starM = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (m < mask.size() && (mask[m] == '?' || lowerAscii(mask[m]) == lowerAscii(name[n]))) {
            ++n;
            ++m;
        } else if (m < mask.size() && mask[m] == '*') {
            starM = m++;
            starN = n;
        } else if (starM != std::string_view::npos) {
            // A mismatch lets the last '*' take one more character. For "a.b.stg" and "*.stg" the
            // first "." fits but "b" does not fit "s", so matching goes back to the mask's "."
            // with n at 2, and succeeds from n = 3.
            m = starM + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // The name is used up, so only '*' may remain: "a*" fits "a", "a?" does not.
    while (m < mask.size() && mask[m] == '*')
        ++m;
    return m == mask.size();
}

std::vector<std::string> listFiles(const std::string& folder, std::string_view mask) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr)
        return names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.empty() || name[0] == '.' || !matchesMask(name, mask))
            continue;
        std::string full = folder;
        if (!full.empty() && full.back() != '/')
            full.push_back('/');
        full += name;
        struct stat st {};
        // A link to a regular file is listed, as stat follows it; an entry that vanished since
        // readdir is dropped.
        if (::stat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            names.push_back(name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return std::lexicographical_compare(
            a.begin(), a.end(), b.begin(), b.end(),
            [](char x, char y) { return lowerAscii(x) < lowerAscii(y); });
    });
    return names;
}

}  // namespace vesk::platform::fs
