/*
 * Decides by prefix, without regard to letter case, which textures hlcsg handles itself; all the
 * answers rest on one helper.
 */
#include "checks/ToolTextures.h"

#include <algorithm>
#include <array>

#include "platform/TextCase.h"

namespace vesk::checks {

namespace {

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           platform::equalIgnoringCase(text.substr(0, prefix.size()), prefix);
}

}  // namespace

bool needsNoWad(std::string_view texture) {
    // NOCLIP needs its own entry: a prefix matches at the start only, so "CLIP" does not cover it.
    static constexpr std::array<std::string_view, 6> kPrefixes = {"NULL",    "BEVEL",      "NOCLIP",
                                                                  "CONTENT", "AAATRIGGER", "CLIP"};
    return std::ranges::any_of(kPrefixes, [texture](std::string_view prefix) {
        return startsWithIgnoringCase(texture, prefix);
    });
}

bool isClipTexture(std::string_view texture) {
    return startsWithIgnoringCase(texture, "CLIP");
}

bool keepsClipBrushPure(std::string_view texture) {
    // SKIP is added only here, because its faces still need a WAD.
    return needsNoWad(texture) || startsWithIgnoringCase(texture, kClipStandIn);
}

}  // namespace vesk::checks
