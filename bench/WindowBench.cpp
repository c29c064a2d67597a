// The main window with large texts in its editors: the CPU an idle window
// takes per second with a 5 MB line on a visible editor page, against the
// same window over an empty page; a long line put into the wrapping RAD area
// against the batch area; and the open and save of a 15 MB batch through the
// window's buttons, against reading and writing the bytes once.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTimer>
#include <map>
#include <memory>
#include <string>

#include "BigBatch.h"
#include "ControlNames.h"
#include "Fakes.h"
#include "TempDir.h"
#include "app/TformMain.h"
#include "platform/FileSystem.h"

namespace {

using vesk::bench::bigBatch;
using vesk::bench::PlainReadWrite15MB;

using namespace vesk;

double cpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](timeval t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Runs the event loop for the given time.
void idle(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// A shown main window over test services, in a sandbox program folder.
struct Window {
    test::CurrentDirectoryGuard cwd;
    test::TempDir programDir;
    test::ScriptedDialogs dialogs;
    test::FakeClipboard clipboard;
    test::RecordingLauncher launcher;
    std::unique_ptr<app::TformMain> form;

    Window() {
        app::TformMain::Environment environment;
        environment.dialogs = &dialogs;
        environment.clipboard = &clipboard;
        environment.launcher = &launcher;
        environment.executablePath = programDir / "vesk";
        form = std::make_unique<app::TformMain>(environment);
        form->show();
        form->activateWindow();
    }
    QPlainTextEdit* area(core::Control<core::Area> c) {
        return qobject_cast<QPlainTextEdit*>(form->control(c.info()));
    }
    // Brings the page of the area to the front, with the focus in it or not.
    void showArea(core::Control<core::Area> c, bool focus) {
        QWidget* page = area(c);
        while (page->parentWidget() &&
               !qobject_cast<QTabWidget*>(page->parentWidget()->parentWidget()))
            page = page->parentWidget();
        if (auto* tabs = qobject_cast<QTabWidget*>(page->parentWidget()->parentWidget()))
            tabs->setCurrentWidget(page);
        if (focus) {
            // Another case's window may be the active one.
            QApplication::setActiveWindow(form.get());
            area(c)->setFocus();
        } else
            area(c)->clearFocus();
    }
    void click(core::Control<core::Button> c) {
        qobject_cast<QAbstractButton*>(form->control(c.info()))->click();
    }
};

// One window per case, made at the case's first run and kept for its other
// runs, so that the runs share its making and its first layout. Closed before
// the application ends.
std::map<std::string, std::unique_ptr<Window>>& windows() {
    static std::map<std::string, std::unique_ptr<Window>> kept;
    return kept;
}

// The window of a case; prepare runs once, when it is made.
template <class Prepare>
Window& windowFor(const std::string& key, Prepare prepare) {
    auto& w = windows()[key];
    if (!w) {
        w = std::make_unique<Window>();
        prepare(*w);
    }
    return *w;
}

// The CPU time per second of an idle window whose page shows the area with
// the text of length bytes on one line, the focus in the area or not. The
// cases with and without the focus share their window.
void idleWindow(benchmark::State& state, core::Control<core::Area> c) {
    const auto length = static_cast<size_t>(state.range(0));
    const bool focus = state.range(1) != 0;
    Window& w = windowFor(std::string(c.name) + "/" + std::to_string(length),
                          [&](Window& made) { made.form->setText(c, std::string(length, 'x')); });
    w.showArea(c, focus);
    idle(200);  // the layout and paint after the change of focus
    for (auto _ : state) {
        const double before = cpuSeconds();
        QElapsedTimer wall;
        wall.start();
        // Half a second holds one blink of a caret that blinks.
        idle(500);
        const double seconds = static_cast<double>(wall.nsecsElapsed()) / 1e9;
        state.SetIterationTime((cpuSeconds() - before) / seconds);
    }
    if (focus && !w.area(c)->hasFocus())
        state.SkipWithError("the area did not take the focus");
}

void IdleBatchPage(benchmark::State& state) {
    idleWindow(state, controls::memoBAT);
}
BENCHMARK(IdleBatchPage)
    ->ArgsProduct({{0, 5'000'000}, {0, 1}})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void IdleLightsPage(benchmark::State& state) {
    idleWindow(state, controls::memoRAD);
}
BENCHMARK(IdleLightsPage)
    ->ArgsProduct({{200'000}, {0, 1}})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The time to put a line of length bytes into an empty area and show it:
// the wrapping RAD area against the batch area, which does not wrap.
void LoadLongLine(benchmark::State& state) {
    const auto c = state.range(0) != 0 ? controls::memoRAD : controls::memoBAT;
    const std::string line(static_cast<size_t>(state.range(1)), 'x');
    Window& w = windowFor(std::string("load/") + std::string(c.name),
                          [&](Window& made) { made.showArea(c, false); });
    for (auto _ : state) {
        state.PauseTiming();
        w.form->setText(c, "");
        QApplication::processEvents();
        state.ResumeTiming();
        w.form->setText(c, line);
        QApplication::processEvents();
    }
}
// The first argument: 1 for the RAD area.
BENCHMARK(LoadLongLine)
    ->ArgsProduct({{0, 1}, {200'000}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Opens the batch into an empty area and saves it, through the buttons.
void WindowOpenSave15MB(benchmark::State& state) {
    Window& w = windowFor("open-save", [](Window& made) {
        made.showArea(controls::memoBAT, true);
        made.programDir.write("big.bat", bigBatch());
    });
    const std::string source = w.programDir / "big.bat";
    const std::string saved = w.programDir / "saved.bat";
    for (auto _ : state) {
        state.PauseTiming();
        w.form->setText(controls::memoBAT, "");
        state.ResumeTiming();
        w.dialogs.fileAnswers.push_back(source);
        w.click(controls::btnBATOpen);
        w.dialogs.fileAnswers.push_back(saved);
        w.click(controls::SpeedButton12);
    }
    if (w.programDir.read("saved.bat").size() < 15u * 1000 * 1000)
        state.SkipWithError("the batch was not saved");
}
BENCHMARK(WindowOpenSave15MB)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK(PlainReadWrite15MB)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    windows().clear();
    benchmark::Shutdown();
    return 0;
}
