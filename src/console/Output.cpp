#include "console/Output.h"

#include <algorithm>
#include <string>

#include "platform/TextCase.h"

namespace vesk::console {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The dotted count: numbers joined by "...", from 0 up, none above 10.
std::optional<int> dottedProgress(std::string_view line) {
    const size_t first = line.find("0...");
    if (first == std::string_view::npos || (first > 0 && isDigit(line[first - 1])))
        return std::nullopt;
    size_t at = first;
    int last = -1;
    while (at < line.size() && isDigit(line[at])) {
        int value = 0;
        size_t end = at;
        while (end < line.size() && isDigit(line[end]) && value <= 10)
            value = value * 10 + (line[end++] - '0');
        if (value > 10 || value < last)
            break;
        last = value;
        if (line.substr(end, 3) != "...")
            break;
        at = end + 3;
    }
    if (last < 0)
        return std::nullopt;
    return last * 10;
}

// The bytes that move the cursor or start an escape sequence.
bool isControl(char c) {
    return c == '\n' || c == '\r' || c == '\b' || c == '\x1b';
}

// Takes a progress counter off the front of a line: "1234 / 1742", and the
// estimate some tools print after it ("  (50%: est. time to completion
// <1 sec)   "), as the tools print them before a message on the same line.
std::string_view withoutCounter(std::string_view line) {
    const auto skip = [&line](auto&& isPart) {
        while (!line.empty() && isPart(line.front()))
            line.remove_prefix(1);
    };
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    const std::string_view whole = line;
    if (line.empty() || !isDigit(line.front()))
        return whole;
    skip(isDigit);
    skip(blank);
    if (line.empty() || line.front() != '/')
        return whole;
    line.remove_prefix(1);
    skip(blank);
    if (line.empty() || !isDigit(line.front()))
        return whole;
    skip(isDigit);
    skip(blank);
    if (!line.empty() && line.front() == '(') {
        const auto close = line.find(')');
        if (close == std::string_view::npos)
            return whole;
        line.remove_prefix(close + 1);
        skip(blank);
    }
    return line;
}

}  // namespace

LineKind lineKind(std::string_view line) {
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t' || line.front() == '*'))
        line.remove_prefix(1);
    line = withoutCounter(line);
    if (platform::startsWithIgnoringCase(line, "warning:"))
        return LineKind::Warning;
    if (platform::startsWithIgnoringCase(line, "error:"))
        return LineKind::Error;
    return LineKind::Plain;
}

std::optional<int> progressOf(std::string_view line) {
    std::optional<int> found;
    for (size_t at = line.find('%'); at != std::string_view::npos; at = line.find('%', at + 1)) {
        size_t start = at;
        while (start > 0 && isDigit(line[start - 1]) && at - start < 3)
            --start;
        if (start == at || (start > 0 && isDigit(line[start - 1])))
            continue;
        int value = 0;
        for (size_t i = start; i < at; ++i)
            value = value * 10 + (line[i] - '0');
        if (value <= 100)
            found = value;
    }
    if (found)
        return found;
    return dottedProgress(line);
}

void LineAssembler::feed(std::string_view bytes) {
    size_t at = 0;
    while (at < bytes.size()) {
        // Plain text written at the end of the line goes in as one piece:
        // that is nearly all of a tool's output.
        if (escape_ == Escape::None && column_ == length_) {
            size_t end = at;
            while (end < bytes.size() && !isControl(bytes[end]))
                ++end;
            if (end > at) {
                const size_t room = line_.size() < kMaxLineBytes ? kMaxLineBytes - line_.size() : 0;
                line_.append(bytes.substr(at, std::min(room, end - at)));
                length_ += end - at;
                column_ = length_;
                at = end;
                continue;
            }
        }
        put(bytes[at++]);
    }
}

void LineAssembler::put(char c) {
    switch (escape_) {
        case Escape::None:
            break;
        case Escape::Start:
            // ESC [ starts a control sequence, ESC ] an operating system
            // command; any other byte ends a two-byte escape.
            escape_ = c == '[' ? Escape::Sequence : c == ']' ? Escape::String : Escape::None;
            return;
        case Escape::Sequence:
            if (c >= 0x40 && c <= 0x7e)
                escape_ = Escape::None;
            else if (c == '\n')
                break;  // a sequence cut short: the line still ends
            return;
        case Escape::String:
            if (c == '\a')
                escape_ = Escape::None;
            else if (c == '\n')
                break;
            return;
    }
    escape_ = Escape::None;
    switch (c) {
        case '\n':
            endLine();
            return;
        case '\r':
            column_ = 0;
            return;
        case '\b':
            if (column_ > 0)
                --column_;
            return;
        case '\x1b':
            escape_ = Escape::Start;
            return;
        default:
            break;
    }
    if (column_ < line_.size())
        line_[column_] = c;
    else if (column_ < kMaxLineBytes)
        line_.push_back(c);
    ++column_;
    length_ = std::max(length_, column_);
}

void LineAssembler::endLine() {
    if (length_ > line_.size())
        line_ += "\u2026 (" + std::to_string(length_) + " bytes)";
    sink_.lineEnded(line_);
    line_.clear();
    column_ = 0;
    length_ = 0;
}

void LineAssembler::flush() {
    if (length_ > 0)
        endLine();
    column_ = 0;
}

}  // namespace vesk::console
