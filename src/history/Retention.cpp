/*
 * Picks the runs to drop in one pass from newest to oldest, with the added run counted beforehand.
 */
#include "history/Retention.h"

#include <algorithm>

namespace vesk::history {

std::vector<std::int64_t> runsToDrop(std::int64_t added, const std::vector<RunBytes>& runs,
                                     const Limits& limits) {
    const auto own = std::find_if(runs.begin(), runs.end(),
                                  [&](const RunBytes& run) { return run.id == added; });
    std::size_t kept = 1;
    std::int64_t bytes = own != runs.end() ? own->bytes : 0;
    std::vector<std::int64_t> dropped;
    for (const RunBytes& run : runs) {
        if (run.id == added)
            continue;
        // Dropped runs count too: with a limit of 100 and 40 added, runs of 50, 30 and 5 reach 90,
        // 120 and 125, so the last two go.
        bytes += run.bytes;
        if (kept >= limits.maxRuns || bytes > limits.maxLogBytes) {
            dropped.push_back(run.id);
            continue;
        }
        ++kept;
    }
    return dropped;
}

}  // namespace vesk::history
