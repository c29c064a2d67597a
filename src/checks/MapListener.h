#pragma once

#include <string_view>

namespace vesk::checks {

// Follows a map as the scanner reads it, for a reader that needs more than
// the contents: each entity, its keys and the tokens of its brushes.
class MapListener {
public:
    virtual ~MapListener() = default;
    virtual void entityOpened() = 0;
    virtual void keyValue(std::string_view key, std::string_view value) = 0;
    virtual void brushOpened() = 0;
    // Every token of the brush being read, punctuation included, as written
    // (a number keeps its spelling, a texture name its letter case).
    virtual void brushToken(std::string_view text) = 0;
    virtual void brushClosed() = 0;
    virtual void entityClosed() = 0;
};

}  // namespace vesk::checks
