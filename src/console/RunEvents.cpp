/*
 * Turns run events into lines and back, so that the writer and the reader of the event pipe share
 * one format. Fields are split at single blanks, and the one text that may hold blanks comes last,
 * where parseEvent takes the rest of the line whole. A step has two such texts, so a tab parts
 * them.
 */
#include "console/RunEvents.h"

#include <charconv>
#include <vector>

namespace vesk::console {

namespace {

// Each break becomes one blank, so the length stays the same. Tabs are replaced only in a step's
// name, where one would be taken for the separator; a batch line keeps its tabs.
std::string oneLine(std::string_view text, bool tabs) {
    std::string out{text};
    for (char& c : out) {
        if (c == '\n' || c == '\r' || (tabs && c == '\t'))
            c = ' ';
    }
    return out;
}

// The whole word has to be a number that fits an int: "", "12x" and "+3" give nullopt.
std::optional<int> number(std::string_view word) {
    int value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (error != std::errc{} || end != word.data() + word.size())
        return std::nullopt;
    return value;
}

// Splits off the next word (up to a blank); text keeps the rest.
std::string_view nextWord(std::string_view& text) {
    // Exactly one blank is dropped, so "start 2 " leaves an empty stem, and two blanks in a row
    // give an empty word.
    const size_t blank = text.find(' ');
    const std::string_view word = text.substr(0, blank);
    text = blank == std::string_view::npos ? std::string_view{} : text.substr(blank + 1);
    return word;
}

}  // namespace

std::string formatEvent(const RunEvent& e) {
    const std::string n = std::to_string(e.index);
    switch (e.type) {
        case RunEvent::Type::Step:
            return "step " + n + (e.kind == StepKind::Copy ? " copy " : " program ") +
                   oneLine(e.name, true) + "\t" + oneLine(e.line, false) + "\n";
        case RunEvent::Type::Start:
            return "start " + n + " " + oneLine(e.stem, false) + "\n";
        case RunEvent::Type::End:
            return "end " + n + " " + std::string{stateWord(e.state)} + " " +
                   oneLine(e.status, false) + "\n";
        case RunEvent::Type::Finish:
            break;
    }
    return "finish " + n + "\n";
}

std::optional<RunEvent> parseEvent(std::string_view line) {
    RunEvent e;
    const std::string_view type = nextWord(line);
    const auto index = number(nextWord(line));
    if (!index)
        return std::nullopt;
    e.index = *index;
    if (type == "start") {
        e.type = RunEvent::Type::Start;
        e.stem = std::string{line};
    } else if (type == "finish" && line.empty()) {
        e.type = RunEvent::Type::Finish;
    } else if (type == "end") {
        const auto state = stateFromWord(nextWord(line));
        if (!state)
            return std::nullopt;
        e.type = RunEvent::Type::End;
        e.state = *state;
        e.status = std::string{line};
    } else if (type == "step") {
        const std::string_view kind = nextWord(line);
        // The first tab separates, so later ones belong to the batch line.
        const size_t tab = line.find('\t');
        if ((kind != "program" && kind != "copy") || tab == std::string_view::npos)
            return std::nullopt;
        e.type = RunEvent::Type::Step;
        e.kind = kind == "copy" ? StepKind::Copy : StepKind::Program;
        e.name = std::string{line.substr(0, tab)};
        e.line = std::string{line.substr(tab + 1)};
    } else {
        return std::nullopt;
    }
    // number accepts "-1", so negative values are turned away here, for a step's index and an exit
    // code alike.
    if (e.index < 0)
        return std::nullopt;
    return e;
}

}  // namespace vesk::console
