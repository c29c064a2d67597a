// Reads any bytes as a batch: no crash, the lines give back the text, and the
// words of every line survive being quoted and split again, which is how a
// value with blanks goes into a batch line as one argument.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tools/BatchText.h"

namespace {

void check(bool condition) {
    if (!condition)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vesk::tools;
    const std::string_view text{reinterpret_cast<const char*>(data), size};
    const auto lines = splitBatchLines(text);

    // The lines joined by LF are the text without its CRs (and without the
    // LF that ends the last line).
    std::string withoutCr;
    for (const char c : text) {
        if (c != '\r')
            withoutCr += c;
    }
    std::string joined;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        check(lines[i].find_first_of("\r\n") == std::string::npos);
        joined += (i == 0 ? "" : "\n") + lines[i];
    }
    if (!text.empty() && text.back() == '\n')
        joined += '\n';
    check(joined == withoutCr);

    for (const std::string& line : lines) {
        const auto words = splitBatchWords(line);
        std::string quoted;
        for (const std::string& word : words) {
            check(word.find('"') == std::string::npos);
            quoted += " \"" + word + "\"";
        }
        check(splitBatchWords(quoted) == words);
        check(trimBlanks(line).size() <= line.size());
        check(upperCase(line).size() == line.size());
    }
    return 0;
}
