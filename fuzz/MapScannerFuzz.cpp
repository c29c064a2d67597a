// Reads any bytes as a map: no crash, bounded memory under small limits, and
// the same contents and error whether the bytes come in one piece or in two
// cut at any point.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "checks/MapScan.h"
#include "checks/MapScanner.h"

namespace {

void check(bool condition) {
    if (!condition)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vesk::checks;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    MapLimits limits;
    limits.maxToken = 256;
    limits.maxTextureName = 32;
    limits.maxTextures = 64;
    limits.maxEntities = 64;
    const MapScan whole = scanMap(text, limits);

    const std::size_t cut = size == 0 ? 0 : data[0] % size;
    MapScanner pieces(limits);
    pieces.feed(text.substr(0, cut));
    pieces.feed(text.substr(cut));
    pieces.finish();
    check(pieces.error() == whole.error);
    const MapContents contents = pieces.contents();
    check(contents.textures == whole.contents.textures);
    check(contents.wads == whole.contents.wads);
    check(contents.faces == whole.contents.faces);

    check(whole.contents.textures.size() <= limits.maxTextures);
    std::uint64_t faces = 0;
    for (const TextureUse& use : whole.contents.textures) {
        check(use.name.size() <= limits.maxTextureName && use.faces > 0);
        faces += use.faces;
    }
    check(faces == whole.contents.faces);
    return 0;
}
