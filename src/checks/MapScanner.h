#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// What a .map file asks of the WADs: the worldspawn "wad" key and the texture
// of every brush face. Reads the classic and the Valve 220 face formats, in
// chunks of any size, with every buffer bounded whatever the input.
namespace vesk::checks {

// One texture and the number of brush faces that carry it.
struct TextureUse {
    std::string name;  // as first written in the map
    std::uint64_t faces = 0;
    bool operator==(const TextureUse&) const = default;
};

struct MapContents {
    bool hasWadKey = false;         // the worldspawn has a "wad" key
    std::vector<std::string> wads;  // its entries, in order, as the tools read them
    // The "wadconfig" and "wadcfgfile" keys of an info_compile_parameters
    // entity (the last one that sets them), which hlcsg takes as its
    // -wadconfig and -wadcfgfile. Empty: not set.
    std::string wadConfigName;
    std::string wadConfigFile;
    // An info_compile_parameters entity whose "hlcsg" key is 0, or missing:
    // hlcsg then cancels the compile at once.
    bool csgTurnedOff = false;
    // Every texture, sorted by name without regard to letter case; names
    // that differ only in case are one texture.
    std::vector<TextureUse> textures;
    std::uint64_t entities = 0;
    std::uint64_t brushes = 0;
    std::uint64_t faces = 0;
    // CLIP faces on brushes that also carry other textures: hlcsg needs the
    // SKIP texture for them (see ToolTextures.h).
    std::uint64_t clipStandInFaces = 0;
};

// The bounds of the reader; past any of them the map is refused with a
// message rather than read on.
struct MapLimits {
    std::size_t maxToken = 64 * 1024;  // a quoted text or a word
    std::size_t maxTextureName = 255;
    std::size_t maxTextures = 65536;  // different texture names
    std::uint64_t maxEntities = 1u << 20;
};

class MapListener;

// Reads a map given in pieces. After an error the rest is ignored and
// error() says what and where ("line 12: ...").
class MapScanner {
public:
    explicit MapScanner(MapLimits limits = {});

    // Tells listener (which outlives the scanner's reading) of what is read.
    void setListener(MapListener* listener) { listener_ = listener; }

    void feed(std::string_view chunk);
    // Ends the input: an entity or brush still open is an error.
    void finish();

    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }
    // The contents read so far; complete after finish() without an error.
    MapContents contents() const;

private:
    enum class Token { Open, Close, OpenParen, CloseParen, OpenBracket, CloseBracket, Text, Word };
    enum class Lex { Between, Slash, Comment, Quoted, Bare, Raw };
    enum class State { Top, Entity, Value, Brush, Point, NextPoint, Texture, Axes, Bracket };

    void lexByte(char c);
    void startToken(char c);
    void endWord();
    void token(Token kind);
    void textToken(Token kind);
    void fail(std::uint64_t line, const std::string& message);
    void endEntity();
    void endFace();
    void addTexture();
    void openFace();
    void openBrush();
    void endBrush();
    void listenBrushToken(Token kind);

    MapLimits limits_;
    MapListener* listener_ = nullptr;
    std::string error_;
    std::uint64_t line_ = 1;
    std::uint64_t tokenLine_ = 1;
    Lex lex_ = Lex::Between;
    State state_ = State::Top;
    std::string text_;  // the token being read

    // The entity being read.
    std::string key_;
    bool worldspawn_ = false;
    bool hasWad_ = false;
    std::string wad_;
    bool worldspawnSeen_ = false;
    bool compileParameters_ = false;  // an info_compile_parameters entity
    std::string wadConfigName_;
    std::string wadConfigFile_;
    std::string csgSetting_;  // its "hlcsg" key

    // The brush being read: its CLIP faces, and whether another texture
    // makes it a mixed one.
    std::uint64_t brushClipFaces_ = 0;
    bool brushMixed_ = false;

    // The face being read: points and their numbers, then the axes.
    int points_ = 0;
    int numbers_ = 0;
    int brackets_ = 0;  // bracket groups closed
    int bracketNumbers_ = 0;
    bool badBracket_ = false;
    int trailing_ = 0;  // numbers outside brackets after the texture
    std::uint64_t faceLine_ = 0;

    struct Use {
        std::string name;
        std::uint64_t faces = 0;
    };
    std::unordered_map<std::string, Use> textures_;  // keyed by the name in small letters
    MapContents contents_;
};

}  // namespace vesk::checks
