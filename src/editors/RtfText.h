#pragma once

#include <string>
#include <string_view>

namespace vesk::editors {

// True when the bytes hold a rich-text (RTF) document: they begin with "{\rtf".
bool isRtf(std::string_view bytes);

// The plain text of an RTF document, with CR LF line breaks. Paragraph and
// line marks become line breaks, \tab a tab, \'hh a Windows-1252 character and
// \uN a Unicode character (both written as UTF-8, the program's 8-bit text),
// with the \uN fallback characters skipped. Font, colour and style tables,
// document information, pictures and other destinations hold no document
// text and are skipped. The mark that ends the last paragraph ends no line of
// its own, as in the rich-text area that wrote the document. Reading is
// lenient: unknown control words are ignored and unbalanced braces tolerated.
std::string rtfToPlainText(std::string_view rtf);

}  // namespace vesk::editors
