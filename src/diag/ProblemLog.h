#pragma once

#include <cstddef>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "diag/ProblemTable.h"

// The problems of one run as the console lists them: each with the step it
// came from and its output line, the counts of each step, and the kinds the
// user treats as serious.
namespace vesk::diag {

struct ProblemRow {
    Problem problem;
    int step = -1;         // the step whose output held it; -1: none ran
    std::size_t line = 0;  // its output line, from 0
    bool serious = false;  // its kind is marked serious
};

struct ProblemCounts {
    std::size_t warnings = 0;
    std::size_t errors = 0;
    bool operator==(const ProblemCounts&) const = default;
};

class ProblemLog {
public:
    // The rows kept; past them problems are only counted, so that a tool
    // that warns on every face never fills the memory.
    static constexpr std::size_t kMaxRows = 5000;

    explicit ProblemLog(const ProblemTable& table) : table_(table) {}

    // A line of output has ended. Returns the row it added, or null.
    const ProblemRow* add(std::string_view line, int step, std::size_t lineNumber);

    const std::vector<ProblemRow>& rows() const { return rows_; }

    // Gives every kept row the step stepOf names for its line, and counts
    // again: the console learns where a step's output starts only after
    // some of it may have been read.
    template <typename StepOf>
    void resolveSteps(StepOf&& stepOf) {
        for (ProblemRow& row : rows_)
            row.step = stepOf(row.line);
        recount();
    }
    ProblemCounts counts(int step) const;
    ProblemCounts total() const { return total_; }
    std::size_t dropped() const { return dropped_; }

    // The kinds marked serious, and a mark set or taken off; the rows of
    // that kind follow.
    const std::set<std::string>& serious() const { return serious_; }
    void setSerious(std::set<std::string> kinds);
    void markSerious(const std::string& kind, bool serious);

private:
    static void count(std::vector<ProblemCounts>& steps, int step, bool error);
    void recount();

    const ProblemTable& table_;
    std::vector<ProblemRow> rows_;
    std::vector<ProblemCounts> steps_;
    std::vector<ProblemCounts> droppedSteps_;  // the counts of the rows not kept
    ProblemCounts total_;
    std::size_t dropped_ = 0;
    std::set<std::string> serious_;
};

// "warning 2 (hlcsg), output line 54: Entity 0, Brush 6: mixed face contents
// (entity 0, brush 6)" and, for a known kind, its explanation and fix on the
// lines after; stepName names the step.
std::string problemText(const ProblemRow& row, std::string_view stepName);

// "2 errors, 1 warning"; empty for none.
std::string countsText(const ProblemCounts& counts);

// The serious kinds as one INI value and back: the kinds joined by '|'
// (kinds hold no '|': unknown kinds have it replaced by '/').
std::string joinKinds(const std::set<std::string>& kinds);
std::set<std::string> splitKinds(std::string_view value);

}  // namespace vesk::diag
