// The compile history's costs. Recording a run (taking the options, the
// map's version, the batch, the steps, the .bsp and the log, and handing
// them to the recorder's thread), and that thread's write into a history
// already holding 1,000 runs, which drops the oldest, each against a compile
// of a box map by the stub tools in the console. And
// opening the History window over those 1,000 runs against one plain SELECT
// of the same rows. And the memory that selecting a run with a 150 MB log
// takes in the History window, above what the idle window holds.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QEventLoop>
#include <QTabWidget>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "FakeSession.h"
#include "StubHarness.h"
#include "TempDir.h"
#include "app/CompileConsole.h"
#include "app/HistoryWindow.h"
#include "history/Capture.h"
#include "history/LogFile.h"
#include "history/Recorder.h"
#include "history/Repository.h"
#include "platform/FileSystem.h"

namespace {

using namespace vesk;

// A room of six brushes around a player start: the smallest map that seals.
constexpr const char* kBoxMap = R"({
"classname" "worldspawn"
"wad" "halflife.wad"
{
( -256 -256 -16 ) ( 256 -256 -16 ) ( 256 256 -16 ) CRATE01 0 0 0 1 1
( -256 256 0 ) ( 256 256 0 ) ( 256 -256 0 ) CRATE01 0 0 0 1 1
( -256 -256 -16 ) ( -256 256 -16 ) ( -256 256 0 ) CRATE01 0 0 0 1 1
( 256 256 -16 ) ( 256 -256 -16 ) ( 256 -256 0 ) CRATE01 0 0 0 1 1
( 256 -256 -16 ) ( -256 -256 -16 ) ( -256 -256 0 ) CRATE01 0 0 0 1 1
( -256 256 -16 ) ( 256 256 -16 ) ( 256 256 0 ) CRATE01 0 0 0 1 1
}
{
( -256 -256 256 ) ( 256 -256 256 ) ( 256 256 256 ) CRATE01 0 0 0 1 1
( -256 256 272 ) ( 256 256 272 ) ( 256 -256 272 ) CRATE01 0 0 0 1 1
( -256 -256 256 ) ( -256 256 256 ) ( -256 256 272 ) CRATE01 0 0 0 1 1
( 256 256 256 ) ( 256 -256 256 ) ( 256 -256 272 ) CRATE01 0 0 0 1 1
( 256 -256 256 ) ( -256 -256 256 ) ( -256 -256 272 ) CRATE01 0 0 0 1 1
( -256 256 256 ) ( 256 256 256 ) ( 256 256 272 ) CRATE01 0 0 0 1 1
}
{
( -272 -256 0 ) ( -272 256 0 ) ( -272 256 256 ) CRATE01 0 0 0 1 1
( -256 256 0 ) ( -256 -256 0 ) ( -256 -256 256 ) CRATE01 0 0 0 1 1
( -272 -256 0 ) ( -256 -256 0 ) ( -256 -256 256 ) CRATE01 0 0 0 1 1
( -256 256 0 ) ( -272 256 0 ) ( -272 256 256 ) CRATE01 0 0 0 1 1
( -272 -256 0 ) ( -256 -256 0 ) ( -256 256 0 ) CRATE01 0 0 0 1 1
( -256 256 256 ) ( -272 256 256 ) ( -272 -256 256 ) CRATE01 0 0 0 1 1
}
{
( 256 -256 0 ) ( 256 256 0 ) ( 256 256 256 ) CRATE01 0 0 0 1 1
( 272 256 0 ) ( 272 -256 0 ) ( 272 -256 256 ) CRATE01 0 0 0 1 1
( 256 -256 0 ) ( 272 -256 0 ) ( 272 -256 256 ) CRATE01 0 0 0 1 1
( 272 256 0 ) ( 256 256 0 ) ( 256 256 256 ) CRATE01 0 0 0 1 1
( 256 -256 0 ) ( 272 -256 0 ) ( 272 256 0 ) CRATE01 0 0 0 1 1
( 272 256 256 ) ( 256 256 256 ) ( 256 -256 256 ) CRATE01 0 0 0 1 1
}
{
( -256 -272 0 ) ( 256 -272 0 ) ( 256 -272 256 ) CRATE01 0 0 0 1 1
( 256 -256 0 ) ( -256 -256 0 ) ( -256 -256 256 ) CRATE01 0 0 0 1 1
( -256 -272 0 ) ( -256 -256 0 ) ( -256 -256 256 ) CRATE01 0 0 0 1 1
( 256 -256 0 ) ( 256 -272 0 ) ( 256 -272 256 ) CRATE01 0 0 0 1 1
( -256 -272 0 ) ( -256 -256 0 ) ( 256 -256 0 ) CRATE01 0 0 0 1 1
( 256 -256 256 ) ( -256 -256 256 ) ( -256 -272 256 ) CRATE01 0 0 0 1 1
}
{
( -256 256 0 ) ( 256 256 0 ) ( 256 256 256 ) CRATE01 0 0 0 1 1
( 256 272 0 ) ( -256 272 0 ) ( -256 272 256 ) CRATE01 0 0 0 1 1
( -256 256 0 ) ( -256 272 0 ) ( -256 272 256 ) CRATE01 0 0 0 1 1
( 256 272 0 ) ( 256 256 0 ) ( 256 256 256 ) CRATE01 0 0 0 1 1
( -256 256 0 ) ( -256 272 0 ) ( 256 272 0 ) CRATE01 0 0 0 1 1
( 256 272 256 ) ( -256 272 256 ) ( -256 256 256 ) CRATE01 0 0 0 1 1
}
}
{
"classname" "info_player_start"
"origin" "0 0 36"
}
)";

// A program folder whose history holds 1,000 runs of five maps, the stub
// tools, the box map and its batch, and one finished console run of it.
struct Sandbox {
    test::TempDir tmp;
    test::FakeSession fake;
    std::string programDir = tmp / "program/";
    std::string tools;
    std::string map;
    std::string batch;
    std::unique_ptr<history::Repository> repo;
    std::unique_ptr<app::CompileConsole> console;

    Sandbox() {
        for (const char* folder : {"program", "tools", "maps", "hl"})
            tmp.mkdir(folder);
        tools = test::realPath(tmp / "tools");
        map = test::realPath(tmp / "maps") + "/box.map";
        tmp.write("maps/box.map", kBoxMap);
        const std::string stem = map.substr(0, map.size() - 4);
        std::string text;
        for (const char* tool : {"qcsg", "qbsp2", "vis", "qrad"}) {
            test::installStubTool(tools, tool);
            text += std::string{tool} + ".exe " + stem + "\r\n";
        }
        text += "COPY " + stem + ".bsp " + tmp.path() + "/hl\r\n";
        tmp.write("tools/vesk.bat", text);
        batch = tools + "/vesk.bat";
        ::setenv("VESK_STUB_MODE", "sealed", 1);

        fake.session.programDir = programDir;
        fake.session.storeRoot = programDir + "vc";
        fake.form.setText(controls::edMAP, map);
        repo = std::make_unique<history::Repository>(programDir);
        console = std::make_unique<app::CompileConsole>(app::CompileConsole::Hooks{});
        compile();

        // A full history, as after months of work: the box map's run again
        // and again, under five map names.
        history::Run run = record();
        const std::string log = platform::fs::readFile(tools + "/vesk.log").value_or("");
        for (int i = 0; i < 1000; ++i) {
            run.map = i % 5 == 0 ? map : tmp / ("maps/other" + std::to_string(i % 5) + ".map");
            run.startedMs = 1'700'000'000'000 + i * 60'000LL;
            run.outcome = i % 7 == 0 ? history::Outcome::Failed : history::Outcome::Success;
            repo->add(run, log);
        }
    }

    // A compile of the box map in the console, to its end.
    void compile() {
        QEventLoop loop;
        QObject::connect(console.get(), &app::CompileConsole::finished, &loop, &QEventLoop::quit);
        if (console->start(test::batchRunnerPath(), batch, tools, tools + "/vesk.log", "box.map"))
            loop.exec();
    }

    // What recording the last run takes: everything but the write.
    history::Run record() const {
        history::Run run;
        run.map = map;
        run.version = history::mapVersion(fake.session, map);
        run.batch = platform::fs::readFile(batch).value_or("");
        run.options = history::captureOptions(fake.session);
        history::takeResult(run, console->model(), fake.session.toolNames, 0, 150);
        history::takeBsp(run, map);
        return run;
    }
};

Sandbox& sandbox() {
    static Sandbox box;
    return box;
}

void CompileBoxMap(benchmark::State& state) {
    Sandbox& box = sandbox();
    for (auto _ : state)
        box.compile();
    if (!box.console->model().succeeded())
        state.SkipWithError("the box map did not compile");
}
BENCHMARK(CompileBoxMap)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);

// What the end of a compile waits for: the run taken from the console and
// the files, and handed to the recorder's thread.
void RecordRun(benchmark::State& state) {
    Sandbox& box = sandbox();
    history::Recorder recorder(box.programDir);
    for (auto _ : state) {
        history::Run run = box.record();
        run.startedMs = QDateTime::currentMSecsSinceEpoch();
        recorder.record(std::move(run), box.tools + "/vesk.log", {});
        state.PauseTiming();
        recorder.wait();
        state.ResumeTiming();
    }
    if (box.repo->count() != 1000)
        state.SkipWithError("the history does not hold 1,000 runs");
}
BENCHMARK(RecordRun)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(40);

// The write itself, on the recorder's thread: the run and its compressed log
// into a history of 1,000 runs, the oldest dropped.
void WriteRun(benchmark::State& state) {
    Sandbox& box = sandbox();
    const history::Run recorded = box.record();
    const std::string log = platform::fs::readFile(box.tools + "/vesk.log").value_or("");
    for (auto _ : state) {
        history::Run run = recorded;
        run.startedMs = QDateTime::currentMSecsSinceEpoch();
        box.repo->add(run, log);
    }
    if (box.repo->count() != 1000)
        state.SkipWithError("the history does not hold 1,000 runs");
}
BENCHMARK(WriteRun)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

// Lets the window take in what it asked the history for.
void settle(const app::HistoryWindow& window) {
    QApplication::processEvents();
    while (window.reading())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QApplication::processEvents();
}

// One figure of /proc/self/status, in kB.
long statusKb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with(field))
            return std::strtol(line.c_str() + std::strlen(field), nullptr, 10);
    }
    return -1;
}

// Selecting a run whose log is 150 MB: the peak memory of the program while
// the window reads and shows it, above the idle window's, in MB.
void SelectRunBigLog(benchmark::State& state) {
    test::TempDir tmp;
    const std::string programDir = tmp.path() + "/";
    std::int64_t id = 0;
    {
        // The log, written a line at a time, as a compile writes it.
        std::ofstream out(tmp / "vesk.log", std::ios::binary);
        std::string line;
        for (long written = 0, i = 0; written < 150L * 1000 * 1000; ++i) {
            line = "vis: portal " + std::to_string(i) + " of 150000000, 0...1...2...3...4 (" +
                   std::to_string(i % 977) + " ms)\n";
            out << line;
            written += static_cast<long>(line.size());
        }
    }
    {
        history::Repository repo(programDir);
        history::Run run;
        run.map = "/maps/big.map";
        id =
            repo.add(run, history::packLogFile(tmp / "vesk.log", history::logFolderOf(programDir)));
    }
    ::unlink((tmp / "vesk.log").c_str());
    history::Recorder recorder(programDir);
    double worst = 0;
    for (auto _ : state) {
        app::HistoryWindow window(recorder, {});
        window.show();
        settle(window);
        const long idle = statusKb("VmRSS:");
        // The peak starts again from here.
        std::ofstream("/proc/self/clear_refs") << "5";
        window.selectRun(id);
        settle(window);
        worst = std::max(worst, static_cast<double>(statusKb("VmHWM:") - idle) / 1024.0);
    }
    state.counters["peak_mb"] = worst;
}
BENCHMARK(SelectRunBigLog)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Opening the window: made, shown and drawn once, over the full history
// (range 1000) or over an empty one (range 0), which is what the window's
// widgets cost without any run.
void OpenHistoryWindow(benchmark::State& state) {
    Sandbox& box = sandbox();
    test::TempDir emptyFolder;
    history::Recorder empty(emptyFolder.path() + "/");
    history::Recorder full(box.programDir);
    history::Recorder& recorder = state.range(0) == 0 ? empty : full;
    app::HistoryWindow::Actions actions;
    actions.currentMap = [&box] { return box.map; };
    for (auto _ : state) {
        app::HistoryWindow window(recorder, actions);
        window.show();
        settle(window);
    }
}
BENCHMARK(OpenHistoryWindow)
    ->Arg(1000)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(20);

void PlainSelect(benchmark::State& state) {
    Sandbox& box = sandbox();
    sqlite3* db = nullptr;
    sqlite3_open_v2(box.repo->databasePath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    std::int64_t sum = 0;
    for (auto _ : state) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db,
                           "SELECT id, started, map, version, outcome, failed_step, total_ms,"
                           " csg_ms, bsp_ms, vis_ms, rad_ms FROM runs ORDER BY started DESC",
                           -1, &stmt, nullptr);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            for (int c = 0; c < 11; ++c)
                sum += c == 2 || c == 4 ? sqlite3_column_bytes(stmt, c)
                                        : sqlite3_column_int64(stmt, c);
        }
        sqlite3_finalize(stmt);
    }
    benchmark::DoNotOptimize(sum);
    sqlite3_close(db);
}
BENCHMARK(PlainSelect)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(200);

// "history_bench shots <folder>": a picture of the History window over a
// week of compiles of one map, for the documentation: the newest run's
// problems, and the map's clipnodes over the runs.
int screenshots(const std::string& folder) {
    test::TempDir tmp;
    history::Repository repo(tmp.path() + "/");
    const std::string map = "/home/mapper/maps/castle.map";
    const std::int64_t start = 1'765'000'000'000;
    const char* log =
        "Running /home/mapper/tools/vesk.bat in /home/mapper/tools\n\n"
        "/home/mapper/tools>qcsg.exe /home/mapper/maps/castle\n"
        "qcsg v1.0\nBuildTree: 0...1...2...3...4...5...6...7...8...9...10 (1.20 seconds)\n"
        "Warning: texture 'AAATRIGGER' is not in any wad\n\n"
        "/home/mapper/tools>qbsp2.exe /home/mapper/maps/castle\n"
        "qbsp2 v1.0\nFloodPortals: 0...1...2...3...4...5...6...7...8...9...10 (3.40 seconds)\n\n"
        "/home/mapper/tools>vis.exe /home/mapper/maps/castle\n"
        "vis v1.0\nBasePortalVis: 0...1...2...3...4...5...6...7...8...9...10 (21.0 seconds)\n\n"
        "/home/mapper/tools>qrad.exe -bounce 4 /home/mapper/maps/castle\n"
        "qrad v1.0\nError: exceeded MAX_PATCHES\n\n"
        "6 command(s), 1 failed, 2 skipped.\n";
    for (int i = 0; i < 18; ++i) {
        history::Run run;
        run.startedMs = start + i * 3'600'000LL * 5;
        run.map = map;
        run.version = i + 3;
        run.batch = "qcsg.exe castle\r\n";
        run.options = {{0, "[qcsg] glview", "0"},
                       {49, "[qrad] bounce", i < 12 ? "8" : "4"},
                       {50, "[qrad] chop", i % 6 == 5 ? "32" : "64"}};
        const bool failed = i == 9 || i == 17;
        const std::int64_t vis = 14'000 + i * 900 + (i % 4) * 1500;
        const std::int64_t rad = failed ? 2'000 : 30'000 + (i % 5) * 4000 - (i > 12 ? 9000 : 0);
        run.steps = {{"qcsg.exe", "qcsg.exe castle", "done", "exit 0", 0, 1200 + i * 20, 0},
                     {"qbsp2.exe", "qbsp2.exe castle", "done", "exit 0", 1300, 3400 + i * 50, 1},
                     {"vis.exe", "vis.exe castle", "done", "exit 0", 4800, vis, 2},
                     {"qrad.exe", "qrad.exe -bounce 4 castle", failed ? "failed" : "done",
                      failed ? "exit 1" : "exit 0", 4800 + vis, rad, 3},
                     {"COPY", "COPY castle.bsp maps", failed ? "skipped" : "done", "", -1, 0, -1}};
        run.outcome = failed ? history::Outcome::Failed : history::Outcome::Success;
        run.failedStep = failed ? 3 : -1;
        run.totalMs = 4800 + vis + rad;
        // What the tools said, and the map growing towards the clipnode limit.
        run.diagnosed = true;
        run.problems = {{"texture-axis", false, 0, 1 + i % 3,
                         "Entity 0, Brush 6: Malformed texture alignment (texture STONE): Texture "
                         "axis perpendicular to face.",
                         12}};
        if (i >= 14) {
            run.problems.push_back(
                {"Brush #: no visible faces", false, 1, 2, "Brush 212: no visible faces", 30});
        }
        if (failed)
            run.problems.push_back({"MAX_PATCHES", true, 3, 1, "exceeded MAX_PATCHES", 41});
        const auto used = [i](std::int64_t base, std::int64_t step) { return base + i * step; };
        run.limits = {{"models", used(61, 2), 512},
                      {"planes", used(9100, 310), 32768},
                      {"clipnodes", used(17200, 820), 32767},
                      {"leaves", used(3900, 150), 32760}};
        repo.add(run, log);
    }
    app::HistoryWindow::Actions actions;
    actions.currentMap = [map] { return map; };
    history::Recorder recorder(tmp.path() + "/");
    app::HistoryWindow window(recorder, actions);
    window.resize(1100, 760);
    window.show();
    settle(window);
    window.selectRun(repo.list()[0].id);
    settle(window);
    for (auto* tabs : window.findChildren<QTabWidget*>())
        tabs->setCurrentIndex(1);  // the run's problems
    window.chartChoice()->setCurrentText("clipnodes");
    settle(window);
    QApplication::processEvents();
    window.grab().save(QString::fromStdString(folder + "/history-window.png"));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc > 2 && std::string{argv[1]} == "shots")
        return screenshots(argv[2]);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
