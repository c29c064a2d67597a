/*
 * Boils problem rows down to one entry per kind and step, and turns limit rows into the form a run
 * stores. takeLimits is the one that changes a run: it reads the map file and passes its counts
 * through limitRows and limitsOf.
 */
#include "history/RunDiagnosis.h"

#include <map>
#include <utility>

#include "diag/BspReader.h"

namespace vesk::history {

std::vector<RunProblem> problemsOf(const std::vector<diag::ProblemRow>& rows) {
    std::vector<RunProblem> problems;
    std::map<std::pair<std::string, int>, std::size_t> where;  // kind and step to index
    for (const diag::ProblemRow& row : rows) {
        // The size before the push is the index the new problem gets. Kinds A, B, A in one step
        // store 0 and 1; the third row finds 0 again, and A's count ends at 2.
        const auto [it, fresh] = where.try_emplace({row.problem.kind, row.step}, problems.size());
        if (fresh) {
            problems.push_back({row.problem.kind, row.problem.severity == diag::Severity::Error,
                                row.step, 0, row.problem.message,
                                static_cast<std::int64_t>(row.line)});
        }
        RunProblem& problem = problems[it->second];
        ++problem.count;
        // One kind may be a warning in one line and an error in another.
        problem.error = problem.error || row.problem.severity == diag::Severity::Error;
    }
    return problems;
}

std::vector<LimitUse> limitsOf(const std::vector<diag::LimitRow>& rows) {
    std::vector<LimitUse> limits;
    limits.reserve(rows.size());
    for (const diag::LimitRow& row : rows) {
        limits.push_back({std::string{row.name}, static_cast<std::int64_t>(row.used),
                          static_cast<std::int64_t>(row.limit)});
    }
    return limits;
}

void takeLimits(Run& run, const std::string& bspPath) {
    // Cleared first, so that an empty path or a failed read leaves no figures from an earlier
    // call.
    run.limits.clear();
    if (bspPath.empty())
        return;
    const diag::BspRead read = diag::readBspFile(bspPath);
    if (read.error.empty())
        run.limits = limitsOf(diag::limitRows(read.counts));
}

}  // namespace vesk::history
