/*
 * Recognises problems in the output of compile tools with the help of a text table of known kinds.
 * Table files are parsed and merged in the order of their paths, so a later file can replace kinds
 * of an earlier one. To match a line, its error or warning mark is stripped and the message is
 * tried against the patterns of the kinds in order; the first hit wins. A marked line that fits no
 * pattern still becomes a problem, under a kind made from its own text. The place in the map comes
 * from the message, with named pattern fields taking precedence.
 */
#include "diag/ProblemTable.h"

#include <algorithm>
#include <cstdio>

#include "platform/FileSystem.h"
#include "platform/RegularFile.h"
#include "platform/TextCase.h"

namespace vesk::diag {

namespace {

constexpr const char* kProblemTableName = "problems.txt";

// Messages longer than this are matched on their start only: no tool writes
// a longer one, and a flood of garbage stays cheap.
constexpr std::size_t kMaxMessage = 1024;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isBlank(char c) {
    // The carriage return counts as blank, so files and output with Windows line ends are trimmed
    // correctly.
    return c == ' ' || c == '\t' || c == '\r';
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Where a line's "Error:" or "Warning:" starts: at its start (after blanks
// and asterisks), or further on after a blank or right after a digit, where a
// tool wrote it on the line of its progress count ("1234 / 1742Warning:").
// npos when it has neither.
std::size_t markOf(std::string_view line, bool& error) {
    std::size_t start = 0;
    while (start < line.size() && (isBlank(line[start]) || line[start] == '*'))
        ++start;
    for (std::size_t at = start; at < line.size(); ++at) {
        // A mark inside a word is passed over: "MyError:" has a letter before it.
        if (at > start && !isBlank(line[at - 1]) && (line[at - 1] < '0' || line[at - 1] > '9'))
            continue;
        const std::string_view rest = line.substr(at);
        // At the start any case will do. Further on the exact "Error:" is required, so a sentence
        // with "error:" in its middle is not taken for one.
        if (platform::startsWithIgnoringCase(rest, "error:") &&
            (at == start || rest.substr(0, 6) == "Error:")) {
            error = true;
            return at;
        }
        if (platform::startsWithIgnoringCase(rest, "warning:") &&
            (at == start || rest.substr(0, 8) == "Warning:")) {
            error = false;
            return at;
        }
    }
    return std::string_view::npos;
}

// The message of a line: without what comes before its "Error:" or
// "Warning:" and without that word.
std::string_view messageOf(std::string_view line, std::optional<Severity>& severity) {
    // The result is a view into the caller's line, so that text must stay alive while the message
    // is used.
    line = line.substr(0, kMaxMessage);
    bool error = false;
    // Without a mark severity stays unset, which is how match tells plain output from a reported
    // problem.
    const std::size_t mark = markOf(line, error);
    if (mark == std::string_view::npos) {
        while (!line.empty() && (isBlank(line.front()) || line.front() == '*'))
            line.remove_prefix(1);
        return trimmed(line);
    }
    severity = error ? Severity::Error : Severity::Warning;
    // 6 and 8 are the lengths of "error:" and "warning:".
    return trimmed(line.substr(mark + (error ? 6 : 8)));
}

// A pattern cut at its wildcards: literal pieces, and between each two the
// wildcard's field name (empty for '*').
struct Pieces {
    std::vector<std::string_view> literals;  // one more than fields
    std::vector<std::string_view> fields;
};

// "Entity {entity}, *" gives the literals "Entity ", ", " and "" with the fields "entity" and "".
// The pieces are views into the pattern, which must outlive them.
Pieces piecesOf(std::string_view pattern) {
    Pieces pieces;
    std::size_t start = 0;
    std::size_t at = 0;
    while (at < pattern.size()) {
        if (pattern[at] == '*') {
            pieces.literals.push_back(pattern.substr(start, at - start));
            pieces.fields.emplace_back();
            start = ++at;
        } else if (pattern[at] == '{') {
            const std::size_t close = pattern.find('}', at);
            // A brace that is never closed is no wildcard; it and the rest of the pattern are
            // taken literally.
            if (close == std::string_view::npos)
                break;
            pieces.literals.push_back(pattern.substr(start, at - start));
            pieces.fields.push_back(pattern.substr(at + 1, close - at - 1));
            start = at = close + 1;
        } else {
            ++at;
        }
    }
    // Added even when empty, so there is at least one literal and matchPattern may ask for the
    // first and last.
    pieces.literals.push_back(pattern.substr(start));
    return pieces;
}

std::optional<long> numberOf(std::string_view text) {
    text = trimmed(text);
    bool negative = false;
    if (!text.empty() && text.front() == '-') {
        negative = true;
        text.remove_prefix(1);
    }
    // Nine digits reach 999999999, which fits a 32-bit long, so the sum below cannot overflow. A
    // lone "-" is empty by now and fails too.
    if (text.empty() || text.size() > 9)
        return std::nullopt;
    long value = 0;
    for (const char c : text) {
        if (!isDigit(c))
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return negative ? -value : value;
}

// The number after word ("Entity 3", "Brush 12"), matched in any case.
std::optional<long> numberAfter(std::string_view text, std::string_view word) {
    // The search runs on the lowered copy while the digits are read from text at the same offsets,
    // so both must have the same length. The word itself has to be given in lower case.
    const std::string lower = platform::lowerCase(text);
    for (std::size_t at = lower.find(word); at != std::string::npos;
         at = lower.find(word, at + 1)) {
        // A letter before the word means it is the tail of a longer one.
        if (at > 0 && std::isalpha(static_cast<unsigned char>(lower[at - 1])) != 0)
            continue;
        std::size_t from = at + word.size();
        // Exactly one space must follow, then a digit: "Brush 12" gives 12, while "brushes 12" is
        // passed over and the search goes on.
        if (from >= text.size() || text[from] != ' ')
            continue;
        ++from;
        std::size_t end = from;
        while (end < text.size() && isDigit(text[end]))
            ++end;
        if (end > from)
            return numberOf(text.substr(from, end - from));
    }
    return std::nullopt;
}

// The first point of three numbers in brackets, "(x,y,z)" or, as RAD
// writes some, "(x y z)": as "(x,y,z)".
std::string pointIn(std::string_view text) {
    for (std::size_t open = text.find('('); open != std::string_view::npos;
         open = text.find('(', open + 1)) {
        const std::size_t close = text.find(')', open);
        // A bracket closing more than 80 characters on is no point; the search moves to the next
        // "(".
        if (close == std::string_view::npos || close - open > 80)
            continue;
        const std::string_view inside = text.substr(open + 1, close - open - 1);
        // Commas separate when there are any; blanks otherwise.
        const bool commas = inside.find(',') != std::string_view::npos;
        std::vector<std::string> numbers(1);
        bool ok = true;
        for (const char c : inside) {
            if (commas ? c == ',' : isBlank(c)) {
                // A comma starts a new number even after an empty one, so "(1,,3)" keeps its gap
                // and fails below. Several blanks in a row count as one separator.
                if (commas || !numbers.back().empty())
                    numbers.emplace_back();
            } else if (isDigit(c) || c == '-' || c == '.') {
                numbers.back() += c;
            } else if (!isBlank(c)) {
                ok = false;
            }
        }
        // A blank before the closing bracket has opened a number that never came: "(1 2 3 )" has
        // four entries until this removes the last.
        if (!commas && numbers.back().empty())
            numbers.pop_back();
        const auto filled = [](const std::string& n) { return !n.empty(); };
        if (ok && numbers.size() == 3 && std::all_of(numbers.begin(), numbers.end(), filled))
            return "(" + numbers[0] + "," + numbers[1] + "," + numbers[2] + ")";
    }
    return {};
}

std::string kindOfUnknown(std::string_view message) {
    std::string kind;
    // Numbers become '#', so messages that differ only in them share one kind: "Entity 12, Brush
    // 3" and "Entity 4, Brush 9" both give "Entity #, Brush #". A decimal such as 1.5 is one '#'.
    // The length is capped at 160.
    for (std::size_t i = 0; i < message.size() && kind.size() < 160; ++i) {
        if (isDigit(message[i])) {
            while (i + 1 < message.size() && (isDigit(message[i + 1]) || message[i + 1] == '.'))
                ++i;
            kind += '#';
        } else {
            kind += message[i];
        }
    }
    return kind;
}

void applyField(std::string_view name, std::string_view value, ProblemPlace& place) {
    // Runs after placeOf and overrides what that found. The texture is set here alone, as placeOf
    // does not look for one; other field names have no effect.
    if (name == "entity")
        place.entity = numberOf(value);
    else if (name == "brush")
        place.brush = numberOf(value);
    else if (name == "side")
        place.side = numberOf(value);
    else if (name == "texture")
        place.texture = std::string(trimmed(value));
}

}  // namespace

std::string_view severityText(Severity severity) {
    return severity == Severity::Error ? "error" : "warning";
}

std::string ProblemPlace::text() const {
    std::string out;
    // Parts that are not set leave no trace, so the result may be empty or read "entity 3, brush
    // 12, at (1,2,3)".
    const auto add = [&out](const std::string& part) {
        if (!out.empty())
            out += ", ";
        out += part;
    };
    if (entity)
        add("entity " + std::to_string(*entity));
    if (brush)
        add("brush " + std::to_string(*brush));
    if (side)
        add("side " + std::to_string(*side));
    if (!texture.empty())
        add("texture " + texture);
    if (!point.empty())
        add("at " + point);
    return out;
}

bool matchPattern(std::string_view pattern, std::string_view text,
                  std::vector<std::pair<std::string, std::string>>* fields) {
    // The pattern has to cover the whole text, in exact case. "Entity {entity}, Brush {brush}: *"
    // on "Entity 0, Brush 6: mixed" gives entity 0 and brush 6, and the '*' takes "mixed" without
    // recording it.
    const Pieces pieces = piecesOf(pattern);
    const std::string_view first = pieces.literals.front();
    if (text.substr(0, first.size()) != first)
        return false;
    if (pieces.fields.empty())
        return text.size() == first.size();
    const std::string_view last = pieces.literals.back();
    // The length test keeps the first and last pieces from sharing characters: "ab*ba" must not
    // match "aba".
    if (text.size() < first.size() + last.size() || text.substr(text.size() - last.size()) != last)
        return false;
    // Each middle piece at its first place after the one before: every
    // wildcard takes the shortest text it can, and no match is missed.
    std::size_t at = first.size();
    const std::size_t end = text.size() - last.size();
    // Gathered apart and handed over at the end, so a failed match leaves the caller's fields
    // untouched.
    std::vector<std::pair<std::string, std::string>> found;
    for (std::size_t i = 0; i < pieces.fields.size(); ++i) {
        std::size_t next = end;
        if (i + 1 < pieces.fields.size()) {
            const std::string_view literal = pieces.literals[i + 1];
            // The search stops at end, so a middle piece cannot use up text that belongs to the
            // last one.
            next = text.substr(0, end).find(literal, at);
            if (next == std::string_view::npos)
                return false;
            if (!pieces.fields[i].empty())
                found.emplace_back(pieces.fields[i], text.substr(at, next - at));
            at = next + literal.size();
            continue;
        }
        if (at > end)
            return false;
        if (!pieces.fields[i].empty())
            found.emplace_back(pieces.fields[i], text.substr(at, end - at));
    }
    if (fields != nullptr)
        fields->insert(fields->end(), found.begin(), found.end());
    return true;
}

ProblemPlace placeOf(std::string_view message) {
    ProblemPlace place;
    place.entity = numberAfter(message, "entity");
    place.brush = numberAfter(message, "brush");
    place.side = numberAfter(message, "side");
    place.point = pointIn(message);
    return place;
}

ProblemTable ProblemTable::parse(std::string_view text, std::vector<std::string>* errors) {
    ProblemTable table;
    // Points into the table's own list, so it is set again whenever a kind is added.
    ProblemKind* current = nullptr;
    std::size_t lineNumber = 0;
    const auto complain = [&](const std::string& what) {
        if (errors != nullptr)
            errors->push_back("line " + std::to_string(lineNumber) + ": " + what);
    };
    while (!text.empty()) {
        ++lineNumber;
        const std::size_t end = text.find('\n');
        std::string_view line = trimmed(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty() || line.front() == '#' || line.front() == ';')
            continue;
        if (line.front() == '[') {
            if (line.back() != ']' || line.size() < 3) {
                complain("a kind's name is written [name]");
                // Without this the keys that follow a bad heading would land in the kind before
                // it.
                current = nullptr;
                continue;
            }
            table.kinds_.push_back({});
            current = &table.kinds_.back();
            current->name = std::string(trimmed(line.substr(1, line.size() - 2)));
            continue;
        }
        // The first '=' splits the line, so a value may hold further ones.
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            complain("expected key = value");
            continue;
        }
        if (current == nullptr) {
            complain("a key before the first [name]");
            continue;
        }
        const std::string key = platform::lowerCase(trimmed(line.substr(0, equals)));
        const std::string_view value = trimmed(line.substr(equals + 1));
        if (key == "match") {
            // The key may be repeated; a kind matches when one of its patterns does.
            current->patterns.emplace_back(value);
        } else if (key == "severity") {
            if (platform::equalIgnoringCase(value, "error"))
                current->severity = Severity::Error;
            else if (platform::equalIgnoringCase(value, "warning"))
                current->severity = Severity::Warning;
            else
                complain("severity is error or warning");
        } else if (key == "title") {
            current->title = value;
        } else if (key == "explain" || key == "fix") {
            // A long text may go on over several lines of the same key.
            std::string& field = key == "explain" ? current->explain : current->fix;
            if (!field.empty())
                field += ' ';
            field += value;
        } else {
            complain("unknown key " + key);
        }
    }
    // A kind without a pattern can never match.
    std::erase_if(table.kinds_, [&](const ProblemKind& kind) {
        // Checked when the whole text has been read, since a match line may come anywhere in its
        // section; the message therefore names the kind and not a line.
        if (kind.patterns.empty() && errors != nullptr)
            errors->push_back("[" + kind.name + "] has no match line");
        return kind.patterns.empty();
    });
    return table;
}

void ProblemTable::merge(ProblemTable other) {
    for (ProblemKind& kind : other.kinds_) {
        // A kind of the same name is replaced as a whole, not key by key, and keeps its position,
        // so the order in which match tries the kinds stays the same. New kinds go to the end.
        const auto same = std::find_if(kinds_.begin(), kinds_.end(),
                                       [&](const ProblemKind& k) { return k.name == kind.name; });
        if (same != kinds_.end())
            *same = std::move(kind);
        else
            kinds_.push_back(std::move(kind));
    }
}

const ProblemKind* ProblemTable::find(std::string_view name) const {
    const auto it = std::find_if(kinds_.begin(), kinds_.end(),
                                 [&](const ProblemKind& k) { return k.name == name; });
    return it == kinds_.end() ? nullptr : &*it;
}

std::optional<Problem> ProblemTable::match(std::string_view line) const {
    std::optional<Severity> lineSeverity;
    const std::string_view message = messageOf(line, lineSeverity);
    if (message.empty())
        return std::nullopt;
    // Needs no clearing between patterns, because matchPattern adds to it on success alone.
    std::vector<std::pair<std::string, std::string>> fields;
    for (const ProblemKind& kind : kinds_) {
        for (const std::string& pattern : kind.patterns) {
            if (!matchPattern(pattern, message, &fields))
                continue;
            Problem problem;
            // The table's severity outranks the word on the line; with neither, the problem is a
            // warning.
            problem.severity = kind.severity.value_or(lineSeverity.value_or(Severity::Warning));
            problem.kind = kind.name;
            // Points into this table, so the table must outlive the problem and not be changed
            // meanwhile.
            problem.known = &kind;
            problem.message = message;
            problem.place = placeOf(message);
            for (const auto& [name, value] : fields)
                applyField(name, value, problem.place);
            return problem;
        }
    }
    // Plain output that fits no pattern is no problem; without a mark nothing speaks for one.
    if (!lineSeverity)
        return std::nullopt;
    Problem problem;
    problem.severity = *lineSeverity;
    problem.kind = kindOfUnknown(message);
    problem.message = message;
    problem.place = placeOf(message);
    return problem;
}

std::vector<std::string> problemTablePaths(const std::string& executableDir,
                                           const std::string& programDir) {
    const auto join = [](const std::string& folder, const std::string& name) {
        return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
    };
    std::string shipped = join(executableDir, kProblemTableName);
    // A table beside the executable goes before the installed one, which is used without checking
    // here that it exists.
    if (!platform::fs::fileExists(shipped))
        shipped = join(VESK_INSTALL_DATADIR, std::string("vesk/") + kProblemTableName);
    std::vector<std::string> paths{shipped};
    const std::string own = join(programDir, kProblemTableName);
    // When both folders are the same the file is listed once. The user folder's table comes last,
    // so that its kinds replace the shipped ones in loadProblemTables.
    if (own != shipped)
        paths.push_back(own);
    return paths;
}

ProblemTable loadProblemTables(const std::vector<std::string>& paths,
                               std::vector<std::string>* errors) {
    ProblemTable table;
    for (const std::string& path : paths) {
        const platform::RegularFile opened(path);
        // A file that does not open is passed over without a message, so a table missing from one
        // of the paths is no error.
        if (!opened.isOpen())
            continue;
        if (opened.size() > kMaxProblemTable) {
            if (errors != nullptr)
                errors->push_back(path + ": larger than " + std::to_string(kMaxProblemTable) +
                                  " bytes, not read");
            continue;
        }
        std::string text;
        opened.readAt(0, text, static_cast<std::size_t>(opened.size()));
        // Collected for this file alone, so that its path can be put before each message.
        std::vector<std::string> fileErrors;
        table.merge(ProblemTable::parse(text, &fileErrors));
        if (errors != nullptr) {
            for (const std::string& e : fileErrors) {
                std::string line = path;
                line.append(": ").append(e);
                errors->push_back(std::move(line));
            }
        }
    }
    return table;
}

}  // namespace vesk::diag
