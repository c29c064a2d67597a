// Open and save of a large batch file in the batch editor's file layer,
// against reading and writing the same bytes once.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "TempDir.h"
#include "editors/AreaFile.h"
#include "editors/AreaText.h"
#include "platform/FileSystem.h"

namespace {

using namespace vesk;

// Each run lasts this long in wall time, which the syncs fill more than the
// CPU does: enough iterations for a steady figure, few enough that the whole
// set of benchmarks stays short.
constexpr double kMinSeconds = 0.2;

// 15 MB of batch lines with LF breaks, so that opening converts every one.
std::string bigBatch() {
    std::string text;
    const std::string line = "\"/home/mapper/tools/hlcsg\" -nowadtextures -chart castle\n";
    while (text.size() < 15u * 1000 * 1000)
        text += line;
    return text;
}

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

// The baseline: the bytes read once and written once with a sync, as the
// editor's writer syncs.
void PlainReadWrite15MB(benchmark::State& state) {
    test::TempDir tmp;
    tmp.write("big.bat", bigBatch());
    for (auto _ : state) {
        const auto bytes = platform::fs::readFile(tmp / "big.bat");
        const int fd = ::open((tmp / "plain.bat").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (!bytes || fd < 0 ||
            ::write(fd, bytes->data(), bytes->size()) != static_cast<ssize_t>(bytes->size()) ||
            ::fsync(fd) != 0 || ::close(fd) != 0) {
            state.SkipWithError("plain write failed");
            break;
        }
    }
}
BENCHMARK(PlainReadWrite15MB)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(kMinSeconds);

}  // namespace

BENCHMARK_MAIN();
