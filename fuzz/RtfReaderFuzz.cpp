// Reads any bytes as a rich-text document: no crash, no hang, the same text
// every time, and never more text than the document could spell out.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "editors/RtfText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vesk::editors;
    const std::string_view rtf{reinterpret_cast<const char*>(data), size};
    const std::string text = rtfToPlainText(rtf);
    // Every character of the text comes from a control word or a character of
    // the document at least half its size in UTF-8 ("\par" gives CR LF).
    if (text.size() > 2 * size + 2)
        std::abort();
    if (rtfToPlainText(rtf) != text)
        std::abort();
    return 0;
}
