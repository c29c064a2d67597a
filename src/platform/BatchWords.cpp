/*
 * Both splitters pass once over their text, share no state and report no errors.
 */
#include "platform/BatchWords.h"

#include <algorithm>
#include <utility>

namespace vesk::platform {

namespace {
bool isBlank(char c) {
    return c == ' ' || c == '\t';
}
}  // namespace

std::vector<std::string> splitBatchLines(std::string_view text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        // Without another LF, find gives npos and the end of the text stands in. A final LF adds
        // no empty line: "a\n" gives one line, "a\n\n" two.
        const size_t end = std::min(text.find('\n', start), text.size());
        std::string line;
        for (const char c : text.substr(start, end - start)) {
            if (c != '\r')
                line += c;
        }
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

std::vector<std::string> splitBatchWords(std::string_view line) {
    std::vector<std::string> words;
    std::string word;
    // Kept apart from word being empty, so that "" still counts as a word.
    bool inWord = false;
    bool quoted = false;
    for (const char c : line) {
        if (isBlank(c) && !quoted) {
            if (inWord)
                words.push_back(std::exchange(word, {}));
            inWord = false;
        } else if (c == '"') {
            // A quote inside a word does not end it: a"b c"d gives the one word ab cd. An unclosed
            // quote groups to the end of the line.
            quoted = !quoted;
            inWord = true;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        words.push_back(std::move(word));
    return words;
}

}  // namespace vesk::platform
