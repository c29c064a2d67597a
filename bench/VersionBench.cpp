// Version control timings: a refresh of the list with every number stored,
// and UPDATE of a large map and of a sparse one against the system's cp
// copying the same file.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <string>

#include "FakeForm.h"
#include "Fakes.h"
#include "TempDir.h"
#include "core/Session.h"
#include "versions/TakeVersion.h"
#include "versions/VersionList.h"
#include "versions/VersionStore.h"

extern char** environ;

namespace {

using namespace vesk;

constexpr std::size_t kBigMapBytes = 200u * 1024 * 1024;

// A session over a sandbox with the store root in place and castle.map.
struct Sandbox {
    explicit Sandbox(std::size_t mapBytes) {
        session.programDir = tmp / "prog/";
        tmp.mkdir("prog/vc/castle");
        tmp.write("maps/castle.map", std::string(mapBytes, 'm'));
        form.setText(controls::edMAP, tmp / "maps/castle.map");
    }
    test::TempDir tmp;
    test::FakeForm form = test::FakeForm::withNewWindowDefaults();
    test::ScriptedDialogs dialogs;
    test::FakeClipboard clipboard;
    test::ManualTimer timer{false};
    test::RecordingLauncher launcher;
    core::Session session{form, dialogs, clipboard, timer, launcher};
};

// One sandbox per case and map, made at the case's first run and kept for
// its other runs: the runs copy the same map without writing it again.
Sandbox& sandboxFor(const std::string& key, bool sparse);

void BM_RefreshVersionList999(benchmark::State& state) {
    Sandbox box(16);
    for (int n = 1; n <= versions::kLastVersion; ++n)
        box.tmp.write("prog/vc/castle/castle" + versions::VersionStore::numberText(n) + ".map",
                      "v");
    for (auto _ : state)
        versions::RefreshVersionList(box.session);
    if (box.form.items(controls::listFile).size() != 999)
        state.SkipWithError("the list does not hold 999 versions");
}
BENCHMARK(BM_RefreshVersionList999)->Unit(benchmark::kMicrosecond);

double seconds(const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

double ownCpuSeconds() {
    rusage use{};
    ::getrusage(RUSAGE_SELF, &use);
    return seconds(use.ru_utime) + seconds(use.ru_stime);
}

// A 2 GiB map that is nearly all holes: 1 MiB of data at its start, its
// middle and its end.
void makeSparse(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const std::string block(1 << 20, 's');
    const off_t size = off_t{2} << 30;
    for (const off_t at : {off_t{0}, size / 2, size - off_t{1 << 20}})
        if (::pwrite(fd, block.data(), block.size(), at) != static_cast<ssize_t>(block.size()))
            std::abort();
    ::close(fd);
}

off_t allocatedBytes(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_blocks * 512 : -1;
}

Sandbox& sandboxFor(const std::string& key, bool sparse) {
    static std::map<std::string, std::unique_ptr<Sandbox>> kept;
    auto& box = kept[key];
    if (!box) {
        box = std::make_unique<Sandbox>(sparse ? 16 : kBigMapBytes);
        if (sparse)
            makeSparse(box->tmp / "maps/castle.map");
    }
    return *box;
}

// UPDATE with Overwrite on: each run rewrites version 001 with the map. The
// counter cpu is the process's own CPU time per run.
void BM_Update(benchmark::State& state) {
    const bool sparse = state.range(0) != 0;
    Sandbox& box = sandboxFor("update/" + std::to_string(state.range(0)), sparse);
    box.form.setChecked(controls::btnVCOverwrite, true);
    const double before = ownCpuSeconds();
    for (auto _ : state)
        versions::btnVCUpdateClick(box.session);
    state.counters["cpu"] = (ownCpuSeconds() - before) / static_cast<double>(state.iterations());
    const std::string copy = box.tmp / "prog/vc/castle/castle001.map";
    if (!box.dialogs.messages.empty() || !box.tmp.exists("prog/vc/castle/castle001.map"))
        state.SkipWithError("UPDATE did not write version 001");
    else if (sparse && allocatedBytes(copy) > allocatedBytes(box.tmp / "maps/castle.map") * 2)
        state.SkipWithError("UPDATE filled the holes");
}

// The baseline: cp of the same map to the same place, started as a process;
// cpu is the CPU time of cp per run.
void BM_Cp(benchmark::State& state) {
    const bool sparse = state.range(0) != 0;
    Sandbox& box = sandboxFor(
        "cp/" + std::to_string(state.range(0)) + "/" + std::to_string(state.range(1)), sparse);
    const std::string source = box.tmp / "maps/castle.map";
    const std::string target = box.tmp / "prog/vc/castle/castle001.map";
    std::string cp = "cp";
    char* argv[] = {cp.data(), const_cast<char*>(source.c_str()), const_cast<char*>(target.c_str()),
                    nullptr};
    double cpu = 0;
    for (auto _ : state) {
        pid_t pid = 0;
        int status = 0;
        rusage use{};
        if (::posix_spawnp(&pid, "cp", nullptr, nullptr, argv, environ) != 0 ||
            ::wait4(pid, &status, 0, &use) != pid || status != 0) {
            state.SkipWithError("cp failed");
            break;
        }
        cpu += seconds(use.ru_utime) + seconds(use.ru_stime);
        if (state.range(1) != 0) {
            // The copy made as durable as UPDATE makes it: synced to disk.
            const int fd = ::open(target.c_str(), O_RDONLY);
            if (fd < 0 || ::fsync(fd) != 0)
                state.SkipWithError("sync failed");
            ::close(fd);
        }
    }
    state.counters["cpu"] = cpu / static_cast<double>(state.iterations());
}

// Each repetition is one run, and the two alternate so that both meet the
// same disk and cache state.
BENCHMARK(BM_Update)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(5);
// The second argument: the copy synced afterwards.
BENCHMARK(BM_Cp)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(5);

}  // namespace

BENCHMARK_MAIN();
