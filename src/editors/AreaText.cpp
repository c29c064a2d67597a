#include "editors/AreaText.h"

#include "editors/RtfText.h"

namespace vesk::editors {

std::string toCrLf(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            out += "\r\n";
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::string batchTextFromBytes(std::string_view bytes) {
    return toCrLf(bytes);
}

std::string batchFileBytes(std::string_view text) {
    return std::string{text};
}

std::string lightsTextFromBytes(std::string_view bytes) {
    return isRtf(bytes) ? rtfToPlainText(bytes) : toCrLf(bytes);
}

std::string lightsFileBytes(std::string_view text) {
    std::string out = toCrLf(text);
    if (!out.empty() && !out.ends_with("\r\n"))
        out += "\r\n";
    return out;
}

}  // namespace vesk::editors
