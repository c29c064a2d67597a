/*
 * Cuts a path after its last separator and joins a folder to a name, using the characters its
 * PathRules value holds.
 */
#include "platform/PathRules.h"

namespace vesk::platform {

namespace {
std::string_view::size_type lastSeparator(const PathRules& rules, std::string_view path) {
    // Any one of the separators matches, so under the Windows rules C:a.map splits into C: and
    // a.map.
    return path.find_last_of(rules.separators);
}
}  // namespace

std::string PathRules::folderPart(std::string_view path) const {
    const auto pos = lastSeparator(*this, path);
    return pos == std::string_view::npos ? std::string{} : std::string{path.substr(0, pos + 1)};
}

std::string PathRules::fileNamePart(std::string_view path) const {
    const auto pos = lastSeparator(*this, path);
    return std::string{pos == std::string_view::npos ? path : path.substr(pos + 1)};
}

std::string PathRules::join(std::string_view folder, std::string_view name) const {
    std::string out;
    out.reserve(folder.size() + name.size() + 1);
    out.append(folder);
    // The joiner is added even after an empty folder, so the POSIX rules then give /name.
    out.push_back(joiner);
    out.append(name);
    return out;
}

}  // namespace vesk::platform
