#pragma once

#include <string>
#include <string_view>

// How the editors' files become the text areas' text and back. A text area
// holds its lines with CR LF between them. The conversions take their text
// by value: one that has CR LF breaks already is given back without a copy.
namespace vesk::editors {

// Makes every line break CR LF: CR LF, a lone CR and a lone LF alike.
std::string toCrLf(std::string_view text);

// The batch editor's text for a file's bytes: the bytes with CR LF breaks.
std::string batchTextFromBytes(std::string bytes);
// The batch file for the batch editor's text: the text exactly as held.
std::string batchFileBytes(std::string text);

// The RAD editor's text for a file's bytes: an RTF document's plain text, or
// any other file as plain text with CR LF breaks.
std::string lightsTextFromBytes(std::string bytes);
// The lights file for the RAD editor's text: plain text lines, each ended by
// CR LF, the last one included (the RAD tool reads plain text, not RTF). An
// empty text gives an empty file.
std::string lightsFileBytes(std::string text);

}  // namespace vesk::editors
