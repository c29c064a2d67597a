// SaveStateFile + LoadStateFile of the whole schema against writing and
// reading the same bytes once with plain streams.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "FakeForm.h"
#include "Fakes.h"
#include "TempDir.h"
#include "handlers/SettingsLoad.h"
#include "settings/StateFile.h"

namespace {

using namespace vesk;

// Each run lasts this long in wall time, which the syncs fill more than the
// CPU does: enough iterations for a steady figure, few enough that the whole
// set of benchmarks stays short.
constexpr double kMinSeconds = 0.2;

// A window with every edit filled, some options on and a few WAD files.
struct Setup {
    test::TempDir tmp;
    test::FakeForm form = test::FakeForm::withNewWindowDefaults();
    test::ScriptedDialogs dialogs;
    test::FakeClipboard clipboard;
    test::ManualTimer timer;
    test::RecordingLauncher launcher;
    core::Session session{form, dialogs, clipboard, timer, launcher};

    Setup() {
        session.programDir = tmp.path() + "/";
        int n = 0;
        for (const auto& row : settings::ParameterSchema()) {
            if (row.kind == settings::ValueKind::Text)
                form.setText(core::TextControl{row.control},
                             "/home/mapper/maps/value" + std::to_string(++n));
            else if (row.kind == settings::ValueKind::Bool && ++n % 3 == 0)
                form.setChecked(core::SwitchControl{row.control}, true);
        }
        for (int i = 0; i < 8; ++i)
            form.addItem(controls::listWAD,
                         "/home/mapper/wads/texture" + std::to_string(i) + ".wad");
    }

    // Flips every option and changes every text, so that each row is written.
    void changeEverything(int round) {
        for (const auto& row : settings::ParameterSchema()) {
            if (row.kind == settings::ValueKind::Text)
                form.setText(core::TextControl{row.control},
                             form.text(core::TextControl{row.control}).substr(0, 24) +
                                 std::to_string(round));
            else if (row.kind == settings::ValueKind::Bool && row.control != controls::btnVC)
                form.setChecked(core::SwitchControl{row.control},
                                !form.checked(core::SwitchControl{row.control}));
        }
    }
};

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The usual case: the file already holds the window's values.
void SaveLoadUnchanged(benchmark::State& state) {
    Setup s;
    settings::SaveStateFile(s.session);
    for (auto _ : state) {
        settings::SaveStateFile(s.session);
        handlers::LoadStateFile(s.session);
    }
}
BENCHMARK(SaveLoadUnchanged)->UseRealTime()->MinTime(kMinSeconds);

// Every row differs from the file, so every write replaces the file.
void SaveLoadAllChanged(benchmark::State& state) {
    Setup s;
    settings::SaveStateFile(s.session);
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        s.changeEverything(++round);
        state.ResumeTiming();
        settings::SaveStateFile(s.session);
        handlers::LoadStateFile(s.session);
    }
}
BENCHMARK(SaveLoadAllChanged)->UseRealTime()->MinTime(kMinSeconds);

// The same bytes (state file and WAD list) written and read once each.
void PlainStreams(benchmark::State& state) {
    Setup s;
    settings::SaveStateFile(s.session);
    const std::string ini = slurp(s.tmp / "vesk.ini");
    const std::string wads = slurp(s.tmp / "VESK_WADS.cgf");
    const std::string iniPath = s.tmp / "plain.ini";
    const std::string wadPath = s.tmp / "plain.cgf";
    for (auto _ : state) {
        std::ofstream(iniPath, std::ios::binary | std::ios::trunc) << ini;
        std::ofstream(wadPath, std::ios::binary | std::ios::trunc) << wads;
        benchmark::DoNotOptimize(slurp(iniPath));
        benchmark::DoNotOptimize(slurp(wadPath));
    }
}
BENCHMARK(PlainStreams)->UseRealTime()->MinTime(kMinSeconds);

// The bytes written with a sync, as the program's writer does.
void writeSynced(const std::string& path, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
        ::fsync(fd) != 0 || ::close(fd) != 0)
        std::abort();
}

void writeSyncedAndRead(const std::string& path, const std::string& bytes) {
    writeSynced(path, bytes);
    benchmark::DoNotOptimize(slurp(path));
}

void PlainStreamsSynced(benchmark::State& state) {
    Setup s;
    settings::SaveStateFile(s.session);
    const std::string ini = slurp(s.tmp / "vesk.ini");
    const std::string wads = slurp(s.tmp / "VESK_WADS.cgf");
    for (auto _ : state) {
        writeSyncedAndRead(s.tmp / "plain.ini", ini);
        writeSyncedAndRead(s.tmp / "plain.cgf", wads);
    }
}
BENCHMARK(PlainStreamsSynced)->UseRealTime()->MinTime(kMinSeconds);

// A state file with 10 MB that is not ours: one foreign line, or blank lines.
std::string bigForeign(bool blankLines) {
    return blankLines ? std::string(10 << 20, '\n')
                      : "; " + std::string((10 << 20) - 3, 'f') + "\n";
}

// Start (load) and save with every row changed over a 10 MB state file.
void StartSaveBig(benchmark::State& state) {
    Setup s;
    s.tmp.write("vesk.ini", bigForeign(state.range(0) != 0));
    int round = 0;
    for (auto _ : state) {
        handlers::LoadStateFile(s.session);
        state.PauseTiming();
        s.changeEverything(++round);
        state.ResumeTiming();
        settings::SaveStateFile(s.session);
    }
}
BENCHMARK(StartSaveBig)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(kMinSeconds);

// The baseline: reading the same file once and writing it once, synced.
void ReadWriteBig(benchmark::State& state) {
    Setup s;
    s.tmp.write("vesk.ini", bigForeign(state.range(0) != 0));
    settings::SaveStateFile(s.session);
    const std::string path = s.tmp / "vesk.ini";
    for (auto _ : state) {
        writeSynced(s.tmp / "plain.ini", slurp(path));
    }
}
BENCHMARK(ReadWriteBig)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(kMinSeconds);

}  // namespace

BENCHMARK_MAIN();
