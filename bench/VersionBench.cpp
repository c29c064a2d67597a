// Version control timings: a refresh of the list with every number stored,
// and UPDATE of a large map against the system's cp copying the same file.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string>

#include "FakeForm.h"
#include "Fakes.h"
#include "TempDir.h"
#include "core/Session.h"
#include "versions/VersionControl.h"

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

// UPDATE with Overwrite on: each run rewrites version 001 with the 200 MB map.
void BM_Update200MB(benchmark::State& state) {
    Sandbox box(kBigMapBytes);
    box.form.setChecked(controls::btnVCOverwrite, true);
    for (auto _ : state)
        versions::btnVCUpdateClick(box.session);
    if (!box.dialogs.messages.empty() || !box.tmp.exists("prog/vc/castle/castle001.map"))
        state.SkipWithError("UPDATE did not write version 001");
}

// The baseline: cp of the same map to the same place, started as a process.
void BM_Cp200MB(benchmark::State& state) {
    Sandbox box(kBigMapBytes);
    const std::string source = box.tmp / "maps/castle.map";
    const std::string target = box.tmp / "prog/vc/castle/castle001.map";
    std::string cp = "cp";
    char* argv[] = {cp.data(), const_cast<char*>(source.c_str()), const_cast<char*>(target.c_str()),
                    nullptr};
    for (auto _ : state) {
        pid_t pid = 0;
        int status = 0;
        if (::posix_spawnp(&pid, "cp", nullptr, nullptr, argv, environ) != 0 ||
            ::waitpid(pid, &status, 0) != pid || status != 0) {
            state.SkipWithError("cp failed");
            break;
        }
    }
}

// Repeated, and best run with --benchmark_enable_random_interleaving=true so
// that both meet the same disk and cache state.
BENCHMARK(BM_Update200MB)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5)
    ->Repetitions(6);
BENCHMARK(BM_Cp200MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5)->Repetitions(6);

}  // namespace

BENCHMARK_MAIN();
