/*
 * Decides how a map is to be compiled by setting a fresh snapshot against the last compile the
 * history holds. The time estimates are gathered first, so they are filled in whatever the
 * decision. After that, each missing piece returns early with its reason, and decide() is asked
 * only when both sides are complete.
 */
#include "changes/CompilePlan.h"

#include "history/Capture.h"

namespace vesk::changes {

CompilePlan planCompile(const history::Repository& repository, const std::string& mapFile,
                        const std::string& batch, const std::string& toolsFolder) {
    CompilePlan plan;
    plan.snapshot = takeSnapshot(mapFile, batch, toolsFolder);
    std::int64_t fullCsgMs = -1;
    for (const history::RunSummary& run : repository.list(mapFile)) {
        if (run.outcome != history::Outcome::Success)
            continue;
        // The first successful full run in the list's order wins; the CSG time is taken from that
        // same run.
        if (run.plan == history::Plan::Full && plan.fullMs < 0) {
            plan.fullMs = run.totalMs;
            fullCsgMs = run.toolMs[0];
        }
        if (run.plan == history::Plan::EntitiesOnly && plan.entitiesMs < 0)
            plan.entitiesMs = run.totalMs;
    }
    // Without an update yet, the full compile's CSG is the nearest guess.
    if (plan.entitiesMs < 0)
        plan.entitiesMs = fullCsgMs;
    // Replaces only the decision: the snapshot, times and start gathered so far are returned with
    // it.
    const auto fullBecause = [&plan](std::string reason) {
        plan.decision = {};
        plan.decision.reason = std::move(reason);
        return plan;
    };
    const std::optional<std::int64_t> id = repository.lastCompile(mapFile);
    if (!id)
        return fullBecause("the history has no successful compile of this map");
    const std::optional<history::Run> last = repository.get(*id);
    if (!last)
        return fullBecause("the history has no successful compile of this map");
    plan.lastStartedMs = last->startedMs;
    if (plan.snapshot.mapText.empty())
        return fullBecause("the map cannot be read");
    std::optional<std::string> copy = repository.mapCopy(*id);
    if (!copy || last->fullBatch.empty())
        return fullBecause("the history keeps no copy of the map of that compile");
    // Serves only to carry the .bsp's present size and stamp into the comparison with the recorded
    // ones.
    history::Run now;
    history::takeBsp(now, mapFile);
    plan.decision =
        decide({last->fullBatch, last->inputs, std::move(*copy), last->bspSize, last->bspStamp},
               {batch, plan.snapshot.inputs, plan.snapshot.mapText, now.bspSize, now.bspStamp});
    return plan;
}

}  // namespace vesk::changes
