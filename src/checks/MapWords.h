#pragma once

#include <string>
#include <string_view>

// The words of a .map file as the compile tools tell them apart, and a word
// as a message quotes it.
namespace vesk::checks {

// A blank between words: space, tab, the line ends, form feed.
bool isBlank(char c);

// A byte that ends a bare word and is a token of its own: braces,
// parentheses, brackets and the quote.
bool isPunctuation(char c);

// A coordinate or a texture parameter: digits with sign, point and exponent.
bool isNumber(std::string_view word);

// Whether hlcsg reads the value as a number other than 0, as atoi does:
// leading blanks, a sign and digits; anything else is 0.
bool readsAsNonZero(std::string_view value);

// A word quoted in a message: its first 40 bytes.
std::string shown(std::string_view word);

}  // namespace vesk::checks
