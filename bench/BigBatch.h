#pragma once

// The 15 MB batch the editor and window benchmarks open and save, and their
// shared baseline.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "TempDir.h"
#include "platform/FileSystem.h"

namespace vesk::bench {

// 15 MB of batch lines with LF breaks, so that opening converts every one.
inline std::string bigBatch() {
    std::string text;
    const std::string line = "\"/home/mapper/tools/hlcsg\" -nowadtextures -chart castle\n";
    while (text.size() < 15u * 1000 * 1000)
        text += line;
    return text;
}

// The baseline: the bytes read once and written once with a sync, as the
// editor's writer syncs.
inline void PlainReadWrite15MB(benchmark::State& state) {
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

}  // namespace vesk::bench
