#pragma once

#include <string_view>

// Textures that the compile tools take care of themselves. hlcsg turns them
// into its own invisible faces before it looks for textures, so no WAD has
// to hold them (SDHLT, sdHLCSG/map.cpp and textures.cpp). Letter case is
// ignored and each is a prefix, as the tools compare them.
namespace vesk::checks {

// NULL..., BEVEL..., NOCLIP..., CONTENT..., AAATRIGGER... and CLIP...: never
// looked up in a WAD.
bool needsNoWad(std::string_view texture);

// CLIP... faces: on a brush that also has faces with other textures, hlcsg
// keeps a copy of the brush whose CLIP faces become SKIP, which a WAD must
// then hold.
bool isClipTexture(std::string_view texture);

// The texture those faces then need.
inline constexpr std::string_view kClipStandIn = "SKIP";

// Faces that do not make a CLIP brush "mixed": the tool textures and SKIP.
bool keepsClipBrushPure(std::string_view texture);

// The longest texture name hlcsg accepts; a longer one stops it.
inline constexpr std::size_t kMaxTextureName = 15;

}  // namespace vesk::checks
