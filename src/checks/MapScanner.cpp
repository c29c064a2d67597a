/*
 * Turns map text into counts, WAD settings and texture uses, in one pass and in pieces of any
 * size. A byte-level lexer builds tokens and hands each at once to a grammar of entities, keys,
 * brushes and faces. The two depend on each other: the grammar's state tells the lexer when the
 * next word is a texture name, so tokens cannot be queued. Each entity's settings are held until
 * it closes. After the last piece, finish has to be called to end an open word and detect unclosed
 * braces; the first error stops the scan.
 */
#include "checks/MapScanner.h"

#include <algorithm>

#include "checks/MapListener.h"
#include "checks/MapWords.h"
#include "checks/ToolTextures.h"
#include "checks/ToolWads.h"
#include "platform/TextCase.h"

namespace vesk::checks {

namespace {

// The parts joined. (Appending, rather than chains of operator+, also keeps
// GCC 12's -Wrestrict quiet in optimised builds.)
template <typename... Parts>
std::string joined(const Parts&... parts) {
    std::string text;
    (text.append(parts), ...);
    return text;
}

std::string lineMessage(std::uint64_t line, std::string_view message) {
    std::string text = "line ";
    text.append(std::to_string(line)).append(": ").append(message);
    return text;
}

}  // namespace

MapScanner::MapScanner(MapLimits limits) : limits_(limits) {}

// Keeps the first error only; a later one may be just a consequence of it.
void MapScanner::fail(std::uint64_t line, const std::string& message) {
    if (error_.empty())
        error_ = lineMessage(line, message);
}

// A piece may end anywhere, even inside a word, since lex_, text_ and line_ carry over to the next
// call.
void MapScanner::feed(std::string_view chunk) {
    const char* at = chunk.data();
    const char* const end = at + chunk.size();
    while (at < end && !failed()) {
        // Runs of bytes that only extend the current word, quoted text or
        // comment are taken whole; lexByte sees every other byte. A run that
        // would pass a bound goes through lexByte too, which reports it.
        const char* run = at;
        // Stays 0 between tokens and after a slash, where no run is taken and each byte goes to
        // lexByte.
        std::size_t bound = 0;
        switch (lex_) {
            case Lex::Bare:
                while (run < end && !isBlank(*run) && !isPunctuation(*run))
                    ++run;
                bound = limits_.maxToken;
                break;
            case Lex::Raw:
                while (run < end && !isBlank(*run))
                    ++run;
                bound = limits_.maxTextureName;
                break;
            case Lex::Quoted:
                // Stops at a line end too, so that lexByte can report the unclosed text.
                while (run < end && *run != '"' && *run != '\n')
                    ++run;
                bound = limits_.maxToken;
                break;
            case Lex::Comment:
                while (run < end && *run != '\n')
                    ++run;
                // Comment bytes are skipped without being stored, so no bound applies. With no run
                // left, the byte is the line end, which lexByte needs in order to leave the
                // comment.
                if (run > at) {
                    at = run;
                    continue;
                }
                break;
            case Lex::Between:
            case Lex::Slash:
                break;
        }
        // With a bound of 100, 90 bytes held and a run of 20, the sum of 110 is too much. The
        // bytes then go one by one, and the eleventh fails in lexByte with the proper message.
        if (run > at && text_.size() + static_cast<std::size_t>(run - at) <= bound) {
            text_.append(at, run);
            at = run;
            continue;
        }
        const char c = *at++;
        lexByte(c);
        // Counted after the byte is handled, so a line end still belongs to the line it closes.
        if (c == '\n')
            ++line_;
    }
}

void MapScanner::lexByte(char c) {
    switch (lex_) {
        case Lex::Between:
            if (!isBlank(c))
                startToken(c);
            return;
        case Lex::Slash:
            if (c == '/') {
                lex_ = Lex::Comment;
                return;
            }
            // A single slash turns out to begin a plain word. The byte after it is read again as
            // part of that word, so "/a" stays one word, while a blank ends the word "/" at once.
            lex_ = Lex::Bare;
            text_.assign(1, '/');
            lexByte(c);
            return;
        case Lex::Comment:
            if (c == '\n')
                lex_ = Lex::Between;
            return;
        case Lex::Quoted:
            if (c == '"') {
                lex_ = Lex::Between;
                textToken(Token::Text);
            } else if (c == '\n') {
                // Reported at the line where the quote opened, as is a text that grows too long.
                fail(tokenLine_, "a quoted text is not closed on its line");
            } else if (text_.size() >= limits_.maxToken) {
                fail(tokenLine_, joined("a quoted text is longer than ",
                                        std::to_string(limits_.maxToken), " bytes"));
            } else {
                text_ += c;
            }
            return;
        case Lex::Bare:
            if (isBlank(c) || isPunctuation(c)) {
                // Punctuation both ends a word and is a token itself: "64)" gives the word 64 and
                // then ")". The word has to be handed over first, because startToken depends on
                // the state it leaves and reuses text_.
                endWord();
                if (!isBlank(c) && !failed())
                    startToken(c);
            } else if (text_.size() >= limits_.maxToken) {
                fail(tokenLine_,
                     joined("a word is longer than ", std::to_string(limits_.maxToken), " bytes"));
            } else {
                text_ += c;
            }
            return;
        case Lex::Raw:
            // Only a blank ends a texture name; brackets and quotes are part of it.
            if (isBlank(c)) {
                endWord();
            } else if (text_.size() >= limits_.maxTextureName) {
                fail(tokenLine_, joined("a texture name is longer than ",
                                        std::to_string(limits_.maxTextureName), " bytes"));
            } else {
                text_ += c;
            }
            return;
    }
}

// Takes the first byte of a token. Punctuation is complete with that byte and is passed on
// directly, leaving lex_ between tokens; the other kinds switch lex_ and wait for more bytes.
void MapScanner::startToken(char c) {
    tokenLine_ = line_;
    // A texture name is one word of any bytes: "{blue" and "!water" are names.
    if (state_ == State::Texture) {
        lex_ = Lex::Raw;
        text_.assign(1, c);
        return;
    }
    switch (c) {
        case '{':
            return token(Token::Open);
        case '}':
            return token(Token::Close);
        case '(':
            return token(Token::OpenParen);
        case ')':
            return token(Token::CloseParen);
        case '[':
            return token(Token::OpenBracket);
        case ']':
            return token(Token::CloseBracket);
        case '"':
            lex_ = Lex::Quoted;
            text_.clear();
            return;
        case '/':
            // Nothing is stored yet, since the next byte decides between a comment and a word.
            lex_ = Lex::Slash;
            return;
        default:
            lex_ = Lex::Bare;
            text_.assign(1, c);
            return;
    }
}

void MapScanner::endWord() {
    lex_ = Lex::Between;
    textToken(Token::Word);
}

// Does nothing after an error, so the first message stands. A last word without a blank behind it
// is completed here, and a comment may run to the end of the file.
void MapScanner::finish() {
    if (failed())
        return;
    switch (lex_) {
        case Lex::Quoted:
            fail(tokenLine_, "a quoted text is not closed");
            return;
        case Lex::Slash:
            text_.assign(1, '/');
            [[fallthrough]];
        case Lex::Bare:
        case Lex::Raw:
            endWord();
            break;
        case Lex::Between:
        case Lex::Comment:
            break;
    }
    // The word just completed may itself have been refused by the grammar.
    if (failed())
        return;
    if (state_ == State::Top)
        return;
    // Outside an entity has returned already, so every state left but these two lies within a
    // brush. The message gives the last line, not the one with the open brace.
    const bool inBrush = state_ != State::Entity && state_ != State::Value;
    fail(line_, std::string("the file ends inside ") + (inBrush ? "a brush" : "an entity") +
                    " (an unclosed '{')");
}

void MapScanner::token(Token kind) {
    text_.clear();
    textToken(kind);
}

// Takes one token through the grammar. A token that does not fit the state sets the error and
// leaves the counts read so far in place.
void MapScanner::textToken(Token kind) {
    const auto unexpected = [&](const std::string& wanted) {
        // Indexed by token kind, so the order has to follow that of the punctuation kinds in
        // Token; kPunctuation in listenBrushToken depends on the same order.
        static constexpr const char* kShown[] = {"'{'", "'}'", "'('", "')'", "'['", "']'"};
        std::string message = "expected ";
        message.append(wanted).append(", found ");
        if (kind == Token::Text || kind == Token::Word) {
            const char quote = kind == Token::Text ? '"' : '\'';
            message.append(1, quote).append(shown(text_)).append(1, quote);
        } else {
            message.append(kShown[static_cast<int>(kind)]);
        }
        fail(tokenLine_, message);
    };
    // Quoted digits are no number here; only a bare word can be one.
    const bool number = kind == Token::Word && isNumber(text_);
    // The listener is told before the grammar checks the token, so it may see one that is then
    // refused. It gets the brush's closing brace as a token ahead of brushClosed, but not the
    // opening one, which arrives in the entity state.
    if (listener_ != nullptr && state_ != State::Top && state_ != State::Entity &&
        state_ != State::Value)
        listenBrushToken(kind);

    switch (state_) {
        case State::Top:
            if (kind != Token::Open)
                return unexpected("'{' to start an entity");
            if (contents_.entities >= limits_.maxEntities)
                return fail(tokenLine_,
                            joined("more than ", std::to_string(limits_.maxEntities), " entities"));
            ++contents_.entities;
            if (listener_ != nullptr)
                listener_->entityOpened();
            // Without this reset, the settings of one entity would carry over to the next.
            worldspawn_ = hasWad_ = compileParameters_ = false;
            wad_.clear();
            wadConfigName_.clear();
            wadConfigFile_.clear();
            csgSetting_.clear();
            state_ = State::Entity;
            return;
        case State::Entity:
            if (kind == Token::Text) {
                key_ = text_;
                state_ = State::Value;
            } else if (kind == Token::Open) {
                openBrush();
            } else if (kind == Token::Close) {
                // The entity's settings are merged into the contents before the listener hears
                // that it closed.
                endEntity();
                state_ = State::Top;
                if (listener_ != nullptr)
                    listener_->entityClosed();
            } else {
                unexpected("a quoted key, '{' or '}'");
            }
            return;
        case State::Value:
            if (kind != Token::Text)
                return unexpected(joined("the quoted value of \"", shown(key_), "\""));
            if (listener_ != nullptr)
                listener_->keyValue(key_, text_);
            // The class name may come after the other keys, so values are just noted here and
            // judged in endEntity. When a setting is repeated, the last value counts.
            if (key_ == "classname" && text_ == "worldspawn")
                worldspawn_ = true;
            if (key_ == "classname" && text_ == "info_compile_parameters")
                compileParameters_ = true;
            if (key_ == "wad") {
                hasWad_ = true;
                wad_ = text_;
            } else if (key_ == "wadconfig") {
                wadConfigName_ = text_;
            } else if (key_ == "wadcfgfile") {
                wadConfigFile_ = text_;
            } else if (key_ == "hlcsg") {
                csgSetting_ = text_;
            }
            state_ = State::Entity;
            return;
        case State::Brush:
            if (kind == Token::OpenParen)
                return openFace();
            // A brush without any faces is accepted.
            if (kind == Token::Close) {
                endBrush();
                return;
            }
            if (kind == Token::Word && !number)
                return fail(tokenLine_,
                            joined("'", shown(text_), "' brushes are not a Half-Life map format"));
            return unexpected("'(' to start a face or '}' to end the brush");
        case State::Point:
            if (number) {
                if (++numbers_ > 3)
                    fail(tokenLine_, "a point of a face has more than three coordinates");
                return;
            }
            if (kind != Token::CloseParen)
                return unexpected("a coordinate or ')'");
            if (numbers_ != 3)
                return fail(tokenLine_, "a point of a face needs three coordinates");
            // The third closed point completes the plane, and the next token is read as a raw
            // texture name. After "( 0 0 0 ) ( 0 64 0 )" points_ is 2, so another point is
            // expected.
            state_ = ++points_ == 3 ? State::Texture : State::NextPoint;
            return;
        case State::NextPoint:
            if (kind != Token::OpenParen)
                return unexpected("'(' to start the next point of the face");
            numbers_ = 0;
            state_ = State::Point;
            return;
        case State::Texture:
            // Only a raw word reaches here.
            addTexture();
            brackets_ = trailing_ = 0;
            state_ = State::Axes;
            return;
        case State::Axes:
            // Counts numbers outside brackets. "[ 1 0 0 0 ] [ 0 -1 0 0 ] 0 1 1" ends with
            // brackets_ 2 and trailing_ 3. An axis after such a number, or a third axis, is
            // refused.
            if (number) {
                ++trailing_;
            } else if (kind == Token::OpenBracket) {
                if (trailing_ > 0 || brackets_ >= 2)
                    return fail(tokenLine_, "a texture axis out of place");
                bracketNumbers_ = 0;
                state_ = State::Bracket;
            } else if (kind == Token::OpenParen) {
                // Faces have no end mark of their own: the "(" of the next face, or the brace that
                // closes the brush, ends the current one. The finished face has to be checked
                // before openFace starts the new one.
                endFace();
                if (!failed())
                    openFace();
            } else if (kind == Token::Close) {
                endFace();
                endBrush();
            } else {
                unexpected("texture parameters");
            }
            return;
        case State::Bracket:
            if (number) {
                ++bracketNumbers_;
            } else if (kind == Token::CloseBracket) {
                if (bracketNumbers_ != 4)
                    return fail(tokenLine_, "a texture axis needs four numbers");
                ++brackets_;
                state_ = State::Axes;
            } else {
                unexpected("a number or ']'");
            }
            return;
    }
}

// Called once the first "(" of a face has been read, so the coordinates come next.
void MapScanner::openFace() {
    points_ = numbers_ = 0;
    state_ = State::Point;
}

// Needs a listener. Words are passed as a view of text_, which the next token overwrites, so a
// listener has to copy what it wants to keep.
void MapScanner::listenBrushToken(Token kind) {
    static constexpr std::string_view kPunctuation[] = {"{", "}", "(", ")", "[", "]"};
    if (kind == Token::Text || kind == Token::Word)
        listener_->brushToken(text_);
    else
        listener_->brushToken(kPunctuation[static_cast<int>(kind)]);
}

void MapScanner::openBrush() {
    ++contents_.brushes;
    if (listener_ != nullptr)
        listener_->brushOpened();
    // Both are per brush: addTexture updates them and endBrush reads them.
    brushClipFaces_ = 0;
    brushMixed_ = false;
    state_ = State::Brush;
}

void MapScanner::endBrush() {
    if (brushMixed_)
        contents_.clipStandInFaces += brushClipFaces_;
    if (listener_ != nullptr)
        listener_->brushClosed();
    state_ = State::Entity;
}

// Uses the line of the texture name for its error, because the token that ends a face often stands
// on a later line. "0 0 0 1 1" passes as classic, "0 0 0 1" is too short, and a single axis fits
// neither form.
void MapScanner::endFace() {
    // Classic: offsets, rotation and scales (5 numbers). Valve 220: two axes
    // in brackets, then rotation and scales. Some editors add numbers after.
    const bool classic = brackets_ == 0 && trailing_ >= 5;
    const bool valve = brackets_ == 2 && trailing_ >= 3;
    if (!classic && !valve)
        fail(faceLine_, "the texture parameters of a face are incomplete");
}

// Counts a face under its texture name without regard to letter case, keeping the spelling met
// first: "Wall" and then "WALL" give one entry "Wall" with 2 faces. The limit applies to new names
// only, so known ones can still be used when it is reached.
void MapScanner::addTexture() {
    faceLine_ = tokenLine_;
    ++contents_.faces;
    if (isClipTexture(text_))
        ++brushClipFaces_;
    else if (!keepsClipBrushPure(text_))
        brushMixed_ = true;
    std::string key = platform::lowerCase(text_);
    auto found = textures_.find(key);
    if (found == textures_.end()) {
        if (textures_.size() >= limits_.maxTextures)
            return fail(tokenLine_, joined("more than ", std::to_string(limits_.maxTextures),
                                           " different textures"));
        found = textures_.emplace(std::move(key), Use{text_, 0}).first;
    }
    ++found->second.faces;
}

void MapScanner::endEntity() {
    if (compileParameters_) {
        // Once one such entity has turned hlcsg off, a later one cannot turn it on again. The two
        // names below work differently: a later one that is not empty replaces the earlier.
        contents_.csgTurnedOff = contents_.csgTurnedOff || !readsAsNonZero(csgSetting_);
        if (!wadConfigName_.empty())
            contents_.wadConfigName = wadConfigName_;
        if (!wadConfigFile_.empty())
            contents_.wadConfigFile = wadConfigFile_;
    }
    // The first worldspawn with a "wad" key decides. One without the key leaves hasWadKey false,
    // so a later worldspawn may still supply the list.
    if (!worldspawn_ || contents_.hasWadKey)
        return;
    contents_.hasWadKey = hasWad_;
    contents_.wads = splitWadKey(wad_);
}

// Builds a copy and leaves the scanner as it is, so it also serves after an error. Sorting by the
// lower-case name gives the same order for the same map; the keys are unique, so the pointers
// beside them are not compared.
MapContents MapScanner::contents() const {
    MapContents contents = contents_;
    std::vector<std::pair<std::string, const Use*>> sorted;
    sorted.reserve(textures_.size());
    for (const auto& [key, use] : textures_)
        sorted.emplace_back(key, &use);
    std::sort(sorted.begin(), sorted.end());
    for (const auto& [key, use] : sorted)
        contents.textures.push_back({use->name, use->faces});
    return contents;
}

}  // namespace vesk::checks
