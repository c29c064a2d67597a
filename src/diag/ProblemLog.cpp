/*
 * Collects the problems found in a run's output, with counts in total and by step, and turns them
 * into text. A line is matched against the problem table, counted, and then kept as a row while
 * there is room. Counts of rows that were not kept are stored apart, because the counts by step
 * are rebuilt from the rows when steps are assigned anew. The set of serious kinds is mirrored in
 * a flag on the rows, so changes to the set have to update both.
 */
#include "diag/ProblemLog.h"

#include <algorithm>

namespace vesk::diag {

namespace {

std::string plural(std::size_t n, const std::string& word) {
    return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

std::string cleanKind(std::string kind) {
    std::replace(kind.begin(), kind.end(), '|', '/');
    return kind;
}

}  // namespace

// Null means either that the line is no problem or that it was counted but not kept. The pointer
// holds until the next add, which may move the rows.
const ProblemRow* ProblemLog::add(std::string_view line, int step, std::size_t lineNumber) {
    auto problem = table_.match(line);
    if (!problem)
        return nullptr;
    // Done before the lookup in serious_, so that the kind has the same form as after joinKinds
    // and splitKinds.
    problem->kind = cleanKind(std::move(problem->kind));
    const bool error = problem->severity == Severity::Error;
    (error ? total_.errors : total_.warnings) += 1;
    count(steps_, step, error);
    if (rows_.size() >= kMaxRows) {
        count(droppedSteps_, step, error);
        ++dropped_;
        return nullptr;
    }
    const bool serious = serious_.contains(problem->kind);
    rows_.push_back({std::move(*problem), step, lineNumber, serious});
    return &rows_.back();
}

void ProblemLog::count(std::vector<ProblemCounts>& steps, int step, bool error) {
    // A problem from before any step is left out here but still stands in the total.
    if (step < 0)
        return;
    const auto index = static_cast<std::size_t>(step);
    if (steps.size() <= index)
        steps.resize(index + 1);
    (error ? steps[index].errors : steps[index].warnings) += 1;
}

void ProblemLog::recount() {
    // The dropped rows are gone and cannot be assigned anew, so their counts stay with the step
    // given when they were added.
    steps_ = droppedSteps_;
    for (const ProblemRow& row : rows_)
        count(steps_, row.step, row.problem.severity == Severity::Error);
}

ProblemCounts ProblemLog::counts(int step) const {
    if (step < 0 || static_cast<std::size_t>(step) >= steps_.size())
        return {};
    return steps_[static_cast<std::size_t>(step)];
}

void ProblemLog::setSerious(std::set<std::string> kinds) {
    serious_ = std::move(kinds);
    for (ProblemRow& row : rows_)
        row.serious = serious_.contains(row.problem.kind);
}

void ProblemLog::markSerious(const std::string& kind, bool serious) {
    if (serious)
        serious_.insert(kind);
    else
        serious_.erase(kind);
    for (ProblemRow& row : rows_) {
        if (row.problem.kind == kind)
            row.serious = serious;
    }
}

std::string problemText(const ProblemRow& row, std::string_view stepName) {
    const Problem& p = row.problem;
    std::string text(severityText(p.severity));
    if (!stepName.empty())
        text.append(" (").append(stepName).append(")");
    text += ", output line " + std::to_string(row.line + 1) + ": " + p.message;
    if (!p.place.empty())
        text += " [" + p.place.text() + "]";
    text += '\n';
    if (p.known != nullptr) {
        if (!p.known->title.empty())
            text += p.known->title + "\n";
        if (!p.known->explain.empty())
            text += p.known->explain + "\n";
        if (!p.known->fix.empty())
            text += "Fix: " + p.known->fix + "\n";
    }
    return text;
}

std::string countsText(const ProblemCounts& counts) {
    std::string text;
    if (counts.errors > 0)
        text = plural(counts.errors, "error");
    if (counts.warnings > 0)
        text += (text.empty() ? "" : ", ") + plural(counts.warnings, "warning");
    return text;
}

std::string joinKinds(const std::set<std::string>& kinds) {
    std::string value;
    for (const std::string& kind : kinds) {
        // The bar is put between kinds, not after them, and an empty set gives an empty text.
        if (!value.empty())
            value += '|';
        value += cleanKind(kind);
    }
    return value;
}

std::set<std::string> splitKinds(std::string_view value) {
    std::set<std::string> kinds;
    while (!value.empty()) {
        const std::size_t bar = value.find('|');
        const std::string_view kind = value.substr(0, bar);
        // Empty pieces are passed over, so "a||b" gives a and b.
        if (!kind.empty())
            kinds.emplace(kind);
        value.remove_prefix(bar == std::string_view::npos ? value.size() : bar + 1);
    }
    return kinds;
}

}  // namespace vesk::diag
