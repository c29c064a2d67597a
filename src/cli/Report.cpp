/*
 * Turns finished map results into JSON or JUnit XML, built up as plain strings. Both reports pass
 * their free text through cleanText before escaping it, so stray bytes in tool output cannot break
 * the encoding of the document. The small helpers format times, step lines and failure messages,
 * and the two report functions lay them out per map. Nothing here keeps state between calls or
 * writes output; the finished string goes back to the caller.
 */
#include "cli/Report.h"

#include <cstdio>
#include <ctime>

namespace vesk::cli {

namespace {

// The length of the UTF-8 sequence at text[i]; 0 when none starts there.
size_t sequenceLength(std::string_view text, size_t i) {
    // The cast matters where char is signed: bytes from 0x80 up would otherwise compare as
    // negative numbers. The caller must pass i below text.size(), since the lead byte is read
    // unchecked.
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead < 0x80)
        return 1;
    // Leads 0xC0 and 0xC1 are left out because they could only encode ASCII in two bytes, which
    // UTF-8 forbids. Lone continuation bytes, 0x80 to 0xBF, fall through to the final else as
    // well.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // A second byte below 0xA0 would make this an overlong form of a shorter sequence.
        if (lead == 0xE0)
            low = 0xA0;
        // A second byte above 0x9F would encode a surrogate, U+D800 to U+DFFF, which is not a
        // valid character.
        if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        // The same two limits for four bytes: below 0x90 after 0xF0 is overlong, above 0x8F after
        // 0xF4 lies beyond U+10FFFF.
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text counts as invalid; this check also keeps the loop
    // below within bounds.
    if (i + length > text.size())
        return 0;
    for (size_t k = 1; k < length; ++k) {
        const unsigned char c = byte(i + k);
        // The narrowed range applies to the second byte alone; later ones take the full 0x80 to
        // 0xBF. So E0 80 80 fails at k = 1, while E0 A0 80 passes.
        if (c < (k == 1 ? low : 0x80) || c > (k == 1 ? high : 0xBF))
            return 0;
    }
    return length;
}

// Escaping only tab and line feed is enough, because cleanText has already dropped the other
// characters below 0x20, which JSON does not allow raw in a string.
std::string jsonString(std::string_view raw) {
    const std::string text = cleanText(raw);
    std::string out = "\"";
    for (const char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                out += c;
        }
    }
    return out + "\"";
}

std::string jsonStrings(const std::vector<std::string>& texts) {
    std::string out = "[";
    for (size_t i = 0; i < texts.size(); ++i)
        out += (i > 0 ? ", " : "") + jsonString(texts[i]);
    return out + "]";
}

// Serves both element text and attribute values. The apostrophe needs no escape because
// attribute() always delimits with double quotes.
std::string xmlText(std::string_view raw) {
    const std::string text = cleanText(raw);
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '&':
                out += "&amp;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// ' name="value"', the value escaped.
std::string attribute(std::string_view name, std::string_view value) {
    return std::string{" "}.append(name).append("=\"").append(xmlText(value)).append("\"");
}

std::string seconds(std::int64_t ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", static_cast<double>(ms) / 1000.0);
    return text;
}

// UTC, cut to whole seconds and written without a zone suffix: 1500 gives 1970-01-01T00:00:01.
std::string isoTime(std::int64_t ms) {
    const auto t = static_cast<std::time_t>(ms / 1000);
    std::tm parts{};
    ::gmtime_r(&t, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &parts);
    return text;
}

// The summary, extended by the failing step when failedStep is a valid index. It counts from zero
// but is shown from one: index 2 with status "exit 1" gives "...: step 3, hlvis, failed (exit 1)".
// With -1 or an index past the end, the summary stands alone.
std::string failureMessage(const MapResult& m) {
    if (m.failedStep >= 0 && static_cast<size_t>(m.failedStep) < m.steps.size()) {
        const StepResult& step = m.steps[static_cast<size_t>(m.failedStep)];
        return m.summary + ": step " + std::to_string(m.failedStep + 1) + ", " + step.name + ", " +
               step.state + (step.status.empty() ? "" : " (" + step.status + ")");
    }
    return m.summary;
}

std::string joinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

std::string stepLines(const MapResult& m) {
    std::string text;
    for (const StepResult& step : m.steps) {
        text += step.name + " " + step.state;
        if (!step.status.empty())
            text += " (" + step.status + ")";
        // A negative time marks a step that never started, so no duration is printed for it.
        if (step.ms >= 0)
            text += " " + seconds(step.ms) + " s";
        text += "\n";
    }
    return text;
}

}  // namespace

std::string cleanText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const size_t length = sequenceLength(text, i);
        if (length == 0) {
            // Only one byte is skipped, so a valid character right after a broken sequence
            // survives: E2 82 41 becomes two U+FFFD and then "A".
            out += "\xEF\xBF\xBD";
            ++i;
            continue;
        }
        const auto c = static_cast<unsigned char>(text[i]);
        // Carriage returns are dropped here too, so CR LF line ends come out as LF.
        if (length > 1 || c >= 0x20 || c == '\t' || c == '\n')
            out.append(text.substr(i, length));
        i += length;
    }
    return out;
}

std::string jsonReport(const ReportHeader& header, const std::vector<MapResult>& maps) {
    // With no maps at all this stays true and the report says passed.
    bool passed = true;
    for (const MapResult& m : maps)
        passed = passed && m.passed;
    std::string out = "{\n  \"command\": " + jsonString(header.command) +
                      ",\n  \"passed\": " + (passed ? "true" : "false") + ",\n  \"maps\": [";
    for (size_t i = 0; i < maps.size(); ++i) {
        const MapResult& m = maps[i];
        out += i > 0 ? ",\n" : "\n";
        // Step numbers are one-based here, as in the JUnit message, and null stands for no failed
        // step. A step that never started likewise has null for its ms, not -1.
        out += "    {\n      \"map\": " + jsonString(m.map) +
               ",\n      \"result\": " + jsonString(m.outcome) +
               ",\n      \"passed\": " + (m.passed ? "true" : "false") +
               ",\n      \"summary\": " + jsonString(m.summary) +
               ",\n      \"ms\": " + std::to_string(m.ms) + ",\n      \"failedStep\": " +
               (m.failedStep >= 0 ? std::to_string(m.failedStep + 1) : "null") +
               ",\n      \"steps\": [";
        for (size_t k = 0; k < m.steps.size(); ++k) {
            const StepResult& s = m.steps[k];
            out += std::string{k > 0 ? "," : ""} + "\n        {\"name\": " + jsonString(s.name) +
                   ", \"state\": " + jsonString(s.state) + ", \"status\": " + jsonString(s.status) +
                   ", \"ms\": " + (s.ms >= 0 ? std::to_string(s.ms) : "null") + "}";
        }
        // An empty list closes on the same line as "[]"; otherwise the bracket goes on its own
        // line under the steps.
        out += m.steps.empty() ? "]" : "\n      ]";
        out += ",\n      \"problems\": " + jsonStrings(m.problems) +
               ",\n      \"lastLines\": " + jsonStrings(m.lastLines) + "\n    }";
    }
    out += maps.empty() ? "]\n}\n" : "\n  ]\n}\n";
    return out;
}

std::string junitReport(const ReportHeader& header, const std::vector<MapResult>& maps) {
    size_t failures = 0;
    std::int64_t total = 0;
    for (const MapResult& m : maps) {
        // Every map that did not pass counts as a failure, cancelled ones included, which is why
        // errors is always written as 0.
        failures += m.passed ? 0 : 1;
        total += m.ms;
    }
    const std::string suite = "vesk " + header.command;
    const std::string counts = attribute("tests", std::to_string(maps.size())) +
                               attribute("failures", std::to_string(failures)) +
                               attribute("errors", "0");
    std::string out = R"(<?xml version="1.0" encoding="UTF-8"?>)"
                      "\n<testsuites" +
                      attribute("name", suite) + counts + attribute("time", seconds(total)) + ">\n";
    out += "  <testsuite" + attribute("name", suite) + counts + attribute("skipped", "0") +
           attribute("time", seconds(total)) + attribute("timestamp", isoTime(header.startedMs)) +
           attribute("hostname", header.hostname.empty() ? "localhost" : header.hostname) + ">\n";
    for (const MapResult& m : maps) {
        out += "    <testcase" + attribute("name", m.map) +
               attribute("classname", "vesk." + header.command) + attribute("time", seconds(m.ms)) +
               ">\n";
        if (!m.passed) {
            // A check, or a compile that left no output lines, shows its problems as the failure
            // text; otherwise the last output lines are shown.
            const std::string body = header.command == "check" || m.lastLines.empty()
                                         ? joinLines(m.problems)
                                         : joinLines(m.lastLines);
            out += "      <failure" + attribute("message", failureMessage(m)) +
                   attribute("type", m.outcome) + ">" + xmlText(body) + "</failure>\n";
        }
        // Written for passed maps too, so step times stay visible. Problems are repeated here
        // because a failed compile may show output lines in their place above.
        std::string details = stepLines(m);
        if (!m.problems.empty())
            details += "Problems:\n" + joinLines(m.problems);
        if (!details.empty())
            out += "      <system-out>" + xmlText(details) + "</system-out>\n";
        out += "    </testcase>\n";
    }
    out += "  </testsuite>\n</testsuites>\n";
    return out;
}

}  // namespace vesk::cli
