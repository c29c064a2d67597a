#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "changes/PlanDecision.h"
#include "history/Repository.h"

// The plan of a compile against the history: the map, options and tools as
// they are now, compared with the last compile of the same map that left
// its .bsp. Runs on the history's thread.
namespace vesk::changes {

struct CompilePlan {
    Decision decision;
    MapSnapshot snapshot;  // the map as it was read for the comparison
    // The compile compared with: when it started; none when there is none.
    std::optional<std::int64_t> lastStartedMs;
    // What the history says each plan takes, in milliseconds; -1: unknown.
    std::int64_t fullMs = -1;      // the last full compile of the map
    std::int64_t entitiesMs = -1;  // the last entities-only update, or that compile's CSG
};

// batch: the bytes of the batch COMPILE wrote; toolsFolder: where it runs.
CompilePlan planCompile(const history::Repository& repository, const std::string& mapFile,
                        const std::string& batch, const std::string& toolsFolder);

}  // namespace vesk::changes
