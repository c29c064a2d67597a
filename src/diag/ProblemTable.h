#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The table of known compile-tool messages, kept as a text file that a
// mapper can read and extend, and the matcher that turns a line of tool
// output into a problem: its severity, its kind, where the tool said it was,
// and for a known kind a plain explanation and fix.
//
// The file is a list of blocks:
//
//   # a comment
//   [brush-outside-world]
//   match    = Entity {entity}, Brush {brush}: outside world*
//   severity = error
//   title    = A brush lies outside the world
//   explain  = ...
//   fix      = ...
//
// A pattern is matched against the whole message (the line without its
// "Error:" or "Warning:"): '*' stands for any text, {name} takes a field (any
// text up to what follows it): {entity}, {brush}, {side} and {texture} give
// the problem's place. A block may have several match lines.
namespace vesk::diag {

enum class Severity { Warning, Error };

struct ProblemKind {
    std::string name;  // the block's [name]
    std::vector<std::string> patterns;
    std::optional<Severity> severity;  // none: the line's own
    std::string title;
    std::string explain;
    std::string fix;
};

// Where a problem is, as the line says.
struct ProblemPlace {
    std::optional<long> entity;
    std::optional<long> brush;
    std::optional<long> side;
    std::string texture;
    std::string point;  // "(-368,-176,36)"

    bool empty() const { return !entity && !brush && !side && texture.empty() && point.empty(); }
    // "entity 3, brush 12, side 2, texture aaatrigger, at (1,2,3)"
    std::string text() const;
};

struct Problem {
    Severity severity = Severity::Warning;
    // The kind's name; for a line no kind knows, the message with its
    // numbers replaced by '#', so that the same warning has the same kind.
    std::string kind;
    const ProblemKind* known = nullptr;  // the table's entry, if any
    std::string message;
    ProblemPlace place;
};

class ProblemTable {
public:
    // Reads a table's text; a line it cannot read is skipped and described
    // in errors ("line 12: ...") when given.
    static ProblemTable parse(std::string_view text, std::vector<std::string>* errors = nullptr);

    // Adds another table's kinds after these; a kind with a name already
    // present replaces it (a mapper's own file amends the shipped one).
    void merge(ProblemTable other);

    const std::vector<ProblemKind>& kinds() const { return kinds_; }
    const ProblemKind* find(std::string_view name) const;

    // The problem a line of tool output reports: a line that says "Error:"
    // or "Warning:", or that a kind's pattern matches. nullopt for any other
    // line.
    std::optional<Problem> match(std::string_view line) const;

private:
    std::vector<ProblemKind> kinds_;
};

// Matches pattern against text; on success the fields' values are appended
// to fields as name and value pairs.
bool matchPattern(std::string_view pattern, std::string_view text,
                  std::vector<std::pair<std::string, std::string>>* fields = nullptr);

// The place fields that any line may carry: "Entity 3", "Brush 12", "Side 2",
// "texture NAME", and the first "(x,y,z)".
ProblemPlace placeOf(std::string_view message);

// "error" or "warning".
std::string_view severityText(Severity severity);

// The largest table file read.
inline constexpr std::size_t kMaxProblemTable = 1u << 20;

// The table files, in the order they are read: the one that ships with the
// program (beside the executable in a build or a portable copy, else where
// the install put it), then the user's own in the settings folder.
std::vector<std::string> problemTablePaths(const std::string& executableDir,
                                           const std::string& programDir);

// Reads the table files in order, each amending the ones before; a file
// that is missing is skipped.
ProblemTable loadProblemTables(const std::vector<std::string>& paths,
                               std::vector<std::string>* errors = nullptr);

}  // namespace vesk::diag
