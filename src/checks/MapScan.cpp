/*
 * Drives the map scanner over a whole map, held in memory or read from a file in pieces. The
 * scanner keeps its place between pieces, so a word may be cut by the end of the buffer.
 */
#include "checks/MapScan.h"

#include <cstddef>

#include "platform/RegularFile.h"

namespace vesk::checks {

MapScan scanMap(std::string_view text, MapLimits limits) {
    MapScanner scanner(limits);
    scanner.feed(text);
    scanner.finish();
    return {scanner.contents(), scanner.error()};
}

MapScan readMapFile(const std::string& path, MapLimits limits, MapListener* listener) {
    platform::RegularFile file(path);
    if (!file.isOpen())
        return {{}, "the file cannot be opened"};
    MapScanner scanner(limits);
    scanner.setListener(listener);
    std::string buffer(std::size_t{64} * 1024, '\0');
    // Reading stops at the first scan error. A read failure still returns what was scanned until
    // then, and skips finish so that the message names the real cause.
    while (!scanner.failed()) {
        const std::ptrdiff_t got = file.read(buffer.data(), buffer.size());
        if (got < 0)
            return {scanner.contents(), "the file cannot be read"};
        if (got == 0)
            break;
        scanner.feed(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
    }
    scanner.finish();
    return {scanner.contents(), scanner.error()};
}

}  // namespace vesk::checks
