#pragma once

#include <QString>
#include <string>
#include <string_view>

// Texts are bytes; widgets hold QStrings. These two carry any byte string
// into a QString and back unchanged: valid UTF-8 decodes as usual, and each
// byte of an invalid sequence becomes the lone surrogate U+DC80 + (byte -
// 0x80), which no valid UTF-8 decodes to.
namespace vesk::app {

QString fromBytes(std::string_view bytes);

// The lone surrogates U+DC80 to U+DCFF become their byte again; everything
// else is written as UTF-8.
std::string toBytes(const QString& text);

// fromBytes in the same pass turning each line break (CR LF, a lone CR or a
// lone LF) into one LF, and writing each character of escape as the
// surrogates of its bytes, so that toBytes gives the same bytes back.
QString areaTextFromBytes(std::string_view bytes, std::u16string_view escape);

// toBytes in the same pass writing each LF and U+2029 as CR LF.
std::string bytesFromAreaText(const QString& text);

// The surrogate standing for one byte of an invalid sequence.
constexpr char16_t escapedByte(unsigned char byte) {
    return static_cast<char16_t>(0xDC00 + byte);
}

}  // namespace vesk::app
