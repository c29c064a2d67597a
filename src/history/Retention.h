#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// What the history keeps of its runs when a new one is added: the newest
// runs, as many as the limits allow.
namespace vesk::history {

// How much the history keeps; the oldest runs go first.
struct Limits {
    std::size_t maxRuns = 1000;
    std::int64_t maxLogBytes = 500LL * 1024 * 1024;  // compressed, on disk
};

// A kept run and the bytes its log and map copy take on disk.
struct RunBytes {
    std::int64_t id = 0;
    std::int64_t bytes = 0;
};

// The runs to drop once the run added is recorded, in the order given.
// runs: every run, newest first, added among them. The run added always
// stays and counts first, wherever its start puts it; each other run is
// kept while the runs kept stay within maxRuns and the bytes of all the runs
// up to it, dropped or kept, within maxLogBytes.
std::vector<std::int64_t> runsToDrop(std::int64_t added, const std::vector<RunBytes>& runs,
                                     const Limits& limits);

}  // namespace vesk::history
