// Open and save of a large batch file in the batch editor's file layer,
// against reading and writing the same bytes once.
#include <benchmark/benchmark.h>

#include <string>

#include "BigBatch.h"
#include "TempDir.h"
#include "editors/AreaFile.h"
#include "editors/AreaText.h"
#include "platform/FileSystem.h"

namespace {

using vesk::bench::bigBatch;
using vesk::bench::PlainReadWrite15MB;

using namespace vesk;

// Each run lasts this long in wall time, which the syncs fill more than the
// CPU does: enough iterations for a steady figure, few enough that the whole
// set of benchmarks stays short.
constexpr double kMinSeconds = 0.2;

void OpenSave15MB(benchmark::State& state) {
    test::TempDir tmp;
    tmp.write("big.bat", bigBatch());
    for (auto _ : state) {
        const std::string text =
            editors::readAreaFile(tmp / "big.bat", editors::batchTextFromBytes);
        editors::writeAreaFile(tmp / "saved.bat", editors::batchFileBytes(text));
    }
}
BENCHMARK(OpenSave15MB)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(kMinSeconds);

BENCHMARK(PlainReadWrite15MB)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(kMinSeconds);

}  // namespace

BENCHMARK_MAIN();
