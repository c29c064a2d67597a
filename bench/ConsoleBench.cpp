// The cost of running a compile in the console rather than without a window:
// the same batch, whose stub tools print 20 MB in all, run by vesk-batch with
// its output going to a log file, and run in the compile console; and, for
// the share the terminal itself has, run on a pseudo-terminal with nothing
// but a loop that logs what it reads. Prints the wall times, the ratios, and
// the 99th percentile of how late a 5 ms timer fires in the console's event
// loop during the run.
// "console_bench line <rounds> <json>" instead times one tool printing one
// 20 MB line with no line feed, in the console against vesk-batch writing to
// a file, and writes the times for the benchmark table.
// "console_bench shots <folder>" instead saves two pictures of the console,
// during a run and after a leak, for the documentation.
// "console_bench diagnosis-shots <folder> <tools> <maps>" saves the console's
// Problems list and Limits table and the leak window, the tools in <tools>
// (SDHLT's sdHLCSG, sdHLBSP, sdHLVIS, sdHLRAD) compiling warnings.map and
// leak.map from <maps>.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "StubHarness.h"
#include "TempDir.h"
#include "app/CompileConsole.h"
#include "app/ConsoleDiagnosis.h"
#include "app/LeakWindow.h"
#include "app/LimitsView.h"
#include "app/ProblemsView.h"
#include "diag/ProblemTable.h"
#include "platform/FileSystem.h"

namespace {

double plainRun(const std::string& batch, const std::string& folder, const std::string& log) {
    const std::string runner = vesk::test::batchRunnerPath();
    std::vector<char*> argv{const_cast<char*>(runner.c_str()), const_cast<char*>("-C"),
                            const_cast<char*>(folder.c_str()), const_cast<char*>(batch.c_str()),
                            nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    QElapsedTimer clock;
    clock.start();
    pid_t pid = 0;
    if (::posix_spawn(&pid, runner.c_str(), &actions, nullptr, argv.data(), environ) != 0)
        return -1;
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return static_cast<double>(clock.nsecsElapsed()) / 1e9;
}

// The same run on a pseudo-terminal, read as fast as it comes and written
// to the log, with nothing else done: the cost of the terminal itself, on
// which the tools write their output a line at a time.
double terminalRun(const std::string& batch, const std::string& folder, const std::string& log) {
    const std::string runner = vesk::test::batchRunnerPath();
    QElapsedTimer clock;
    clock.start();
    int master = -1;
    int slave = -1;
    if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
        return -1;
    termios mode{};
    ::tcgetattr(slave, &mode);
    mode.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    ::tcsetattr(slave, TCSANOW, &mode);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(master);
        ::login_tty(slave);
        // Events go nowhere; with them the runner does not wait for Enter.
        const int none = ::open("/dev/null", O_WRONLY);
        ::dup2(none, 3);
        ::execl(runner.c_str(), runner.c_str(), "--events", "3", "-C", folder.c_str(),
                batch.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(slave);
    const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char> buffer(65536);
    for (;;) {
        pollfd ready{master, POLLIN, 0};
        if (::poll(&ready, 1, 20) > 0) {
            const ssize_t n = ::read(master, buffer.data(), buffer.size());
            if (n > 0) {
                [[maybe_unused]] const ssize_t w =
                    ::write(out, buffer.data(), static_cast<size_t>(n));
                continue;
            }
        }
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid)
            break;
    }
    ::fcntl(master, F_SETFL, O_NONBLOCK);
    for (ssize_t n; (n = ::read(master, buffer.data(), buffer.size())) > 0;) {
        [[maybe_unused]] const ssize_t w = ::write(out, buffer.data(), static_cast<size_t>(n));
    }
    ::close(out);
    ::close(master);
    return static_cast<double>(clock.nsecsElapsed()) / 1e9;
}

double consoleRun(const std::string& batch, const std::string& folder, const std::string& log,
                  std::vector<double>& delays) {
    vesk::app::CompileConsole console({});
    console.show();
    QElapsedTimer tick;
    QTimer probe;
    probe.setInterval(5);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        delays.push_back(std::max(0.0, static_cast<double>(tick.nsecsElapsed()) / 1e6 - 5.0));
        tick.restart();
    });
    QElapsedTimer clock;
    clock.start();
    if (!console.start(vesk::test::batchRunnerPath(), batch, folder, log, "bench.map"))
        return -1;
    tick.start();
    probe.start();
    QEventLoop loop;
    QObject::connect(&console, &vesk::app::CompileConsole::finished, &loop, &QEventLoop::quit);
    loop.exec();
    probe.stop();
    return static_cast<double>(clock.nsecsElapsed()) / 1e9;
}

// Runs the event loop until the condition holds (or a minute passes).
template <typename Condition>
void loopUntil(Condition condition) {
    QElapsedTimer clock;
    clock.start();
    while (!condition() && clock.elapsed() < 60'000) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        ::usleep(5000);
    }
}

int screenshots(const std::string& folder) {
    vesk::test::TempDir tmp;
    tmp.mkdir("tools");
    tmp.mkdir("maps");
    tmp.mkdir("hl");
    const std::string tools = vesk::test::realPath(tmp / "tools");
    const std::string stem = vesk::test::realPath(tmp / "maps") + "/castle";
    std::string text;
    for (const char* tool : {"hlcsg", "hlbsp", "hlvis", "hlrad"}) {
        vesk::test::installStubTool(tools, tool);
        text += std::string{tool} + " " + stem + "\r\n";
    }
    text += "COPY " + stem + ".bsp " + tmp.path() + "/hl\r\n";
    text += "COPY " + stem + ".pts " + tmp.path() + "/hl\r\n";
    tmp.write("tools/vesk.bat", text);
    vesk::app::CompileConsole console({});
    console.resize(900, 640);
    console.show();
    const std::string batch = tools + "/vesk.bat";

    ::setenv("VESK_STUB_MODE", "sealed", 1);
    ::setenv("VESK_STUB_MODE_hlvis", "long", 1);
    console.start(vesk::test::batchRunnerPath(), batch, tools, tools + "/vesk.log", "castle.map");
    loopUntil([&] { return console.model().runningStep() == 2; });
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 1500)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    console.grab().save(QString::fromStdString(folder + "/console-running.png"));
    console.stop();
    loopUntil([&] { return !console.running(); });

    ::unsetenv("VESK_STUB_MODE_hlvis");
    ::setenv("VESK_STUB_MODE_hlbsp", "leak", 1);
    console.start(vesk::test::batchRunnerPath(), batch, tools, tools + "/vesk.log", "castle.map");
    loopUntil([&] { return !console.running(); });
    QApplication::processEvents();
    console.grab().save(QString::fromStdString(folder + "/console-leak.png"));
    return 0;
}

// Compiles each map with the real tools in the console and saves what the
// diagnosis shows of it.
int diagnosisShots(const std::string& folder, const std::string& tools, const std::string& maps) {
    vesk::test::TempDir tmp;
    tmp.mkdir("maps");
    const std::string work = vesk::test::realPath(tmp / "maps");
    for (const char* map : {"warnings.map", "leak.map"})
        tmp.write(std::string{"maps/"} + map,
                  vesk::platform::fs::readFile(maps + "/" + map).value());
    const auto batchOf = [&](const std::string& name) {
        std::string text;
        for (const char* tool : {"sdHLCSG", "sdHLBSP", "sdHLVIS", "sdHLRAD"})
            text.append(tools)
                .append("/")
                .append(tool)
                .append(" ")
                .append(work)
                .append("/")
                .append(name)
                .append("\r\n");
        tmp.write("maps/" + name + ".bat", text);
        return work + "/" + name + ".bat";
    };
    vesk::app::CompileConsole console({});
    console.resize(940, 720);
    const std::string executable = vesk::platform::fs::executablePath();
    auto* diagnosis = new vesk::app::ConsoleDiagnosis(
        console, "",
        vesk::diag::problemTablePaths(executable.substr(0, executable.find_last_of('/') + 1), ""));
    bool limits = false;
    QObject::connect(diagnosis, &vesk::app::ConsoleDiagnosis::limitsShown, [&] { limits = true; });
    console.show();
    const auto tabs = [&](int index) {
        for (auto* tab : console.findChildren<QTabWidget*>()) {
            if (tab->accessibleName() == "Diagnosis")
                tab->setCurrentIndex(index);
        }
        QApplication::processEvents();
    };

    console.start(vesk::test::batchRunnerPath(), batchOf("warnings"), work, work + "/vesk.log",
                  "warnings.map");
    loopUntil([&] { return !console.running() && limits; });
    tabs(0);
    QTreeWidget* list = diagnosis->problems()->list();
    if (list->topLevelItemCount() > 0)
        list->setCurrentItem(list->topLevelItem(0));
    QApplication::processEvents();
    console.grab().save(QString::fromStdString(folder + "/console-problems.png"));
    tabs(1);
    console.grab().save(QString::fromStdString(folder + "/console-limits.png"));

    console.start(vesk::test::batchRunnerPath(), batchOf("leak"), work, work + "/vesk.log",
                  "leak.map");
    loopUntil([&] { return !console.running(); });
    diagnosis->showLeak();
    vesk::app::LeakWindow* leak = diagnosis->leakWindow();
    if (leak == nullptr)
        return 1;
    bool drawn = false;
    QObject::connect(leak, &vesk::app::LeakWindow::planShown, [&] { drawn = true; });
    loopUntil([&] { return drawn; });
    leak->resize(760, 560);
    QApplication::processEvents();
    leak->grab().save(QString::fromStdString(folder + "/leak-window.png"));
    return 0;
}

// The processor time this process has used, in and out of the kernel.
double ownCpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// One tool, one 20 MB line: the console's time against the runner's alone.
int longLine(int rounds, const std::string& json) {
    vesk::test::TempDir tmp;
    tmp.mkdir("tools");
    tmp.mkdir("maps");
    const std::string tools = vesk::test::realPath(tmp / "tools");
    vesk::test::installStubTool(tools, "hlcsg");
    tmp.write("tools/vesk.bat", "hlcsg " + vesk::test::realPath(tmp / "maps") + "/bench\r\n");
    ::setenv("VESK_STUB_MODE", "sealed", 1);
    ::setenv("VESK_STUB_LINE", "20000000", 1);
    const std::string batch = tools + "/vesk.bat";
    std::vector<double> plain;
    std::vector<double> terminal;
    std::vector<double> windowed;
    std::vector<double> delays;
    for (int i = 0; i < rounds; ++i) {
        plain.push_back(plainRun(batch, tools, tmp / "plain.log"));
        terminal.push_back(terminalRun(batch, tools, tmp / "terminal.log"));
        windowed.push_back(consoleRun(batch, tools, tools + "/vesk.log", delays));
    }
    std::printf(
        "one 20 MB line: vesk-batch alone median %.3f s, on a bare terminal %.3f s, "
        "console median %.3f s, ratio %.3f (target <= 2), against the bare terminal "
        "%.3f\n",
        median(plain), median(terminal), median(windowed), median(windowed) / median(plain),
        median(windowed) / median(terminal));
    std::FILE* out = std::fopen(json.c_str(), "w");
    if (out == nullptr)
        return 1;
    const auto list = [](const std::vector<double>& times) {
        std::string text;
        for (const double t : times)
            text += (text.empty() ? "" : ", ") + std::to_string(t);
        return text;
    };
    std::fprintf(out,
                 "{\"results\": [{\"command\": \"console\", \"times\": [%s]}, "
                 "{\"command\": \"vesk-batch\", \"times\": [%s]}, "
                 "{\"command\": \"terminal\", \"times\": [%s]}]}\n",
                 list(windowed).c_str(), list(plain).c_str(), list(terminal).c_str());
    std::fclose(out);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    if (argc > 2 && std::string{argv[1]} == "shots")
        return screenshots(argv[2]);
    if (argc > 4 && std::string{argv[1]} == "diagnosis-shots")
        return diagnosisShots(argv[2], argv[3], argv[4]);
    if (argc > 3 && std::string{argv[1]} == "line")
        return longLine(std::max(1, std::atoi(argv[2])), argv[3]);
    vesk::test::TempDir tmp;
    tmp.mkdir("tools");
    tmp.mkdir("maps");
    const std::string tools = vesk::test::realPath(tmp / "tools");
    const std::string stem = vesk::test::realPath(tmp / "maps") + "/bench";
    std::string text;
    for (const char* tool : {"hlcsg", "hlbsp", "hlvis", "hlrad"}) {
        vesk::test::installStubTool(tools, tool);
        text += std::string{tool} + " " + stem + "\r\n";
    }
    tmp.write("tools/vesk.bat", text);
    ::setenv("VESK_STUB_MODE", "sealed", 1);
    ::setenv("VESK_STUB_FLOOD", "5000000", 1);  // 4 tools: 20 MB

    const std::string batch = tools + "/vesk.bat";
    std::vector<double> plain;
    std::vector<double> terminal;
    std::vector<double> cpu;  // the console's own work: this process, its children apart
    std::vector<double> windowed;
    std::vector<double> delays;
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    for (int i = 0; i < rounds; ++i) {
        plain.push_back(plainRun(batch, tools, tmp / "plain.log"));
        terminal.push_back(terminalRun(batch, tools, tmp / "terminal.log"));
        const double before = ownCpuSeconds();
        windowed.push_back(consoleRun(batch, tools, tools + "/vesk.log", delays));
        cpu.push_back(ownCpuSeconds() - before);
    }
    std::sort(delays.begin(), delays.end());
    const double p99 = delays.empty() ? 0 : delays[delays.size() * 99 / 100];
    const double ratio = median(windowed) / median(plain);
    std::printf("output per run: %zu bytes\n", tmp.read("plain.log").size());
    std::printf("vesk-batch alone: median %.3f s over %d runs\n", median(plain), rounds);
    std::printf("terminal alone:   median %.3f s over %d runs (no window; ratio %.3f)\n",
                median(terminal), rounds, median(terminal) / median(plain));
    std::printf("compile console:  median %.3f s over %d runs\n", median(windowed), rounds);
    std::printf("ratio: %.3f (target <= 1.05)\n", ratio);
    std::printf("console's own CPU time: median %.3f s a run\n", median(cpu));
    std::printf("event-loop delay: p99 %.1f ms over %zu probes (target <= 50 ms)\n", p99,
                delays.size());
    return 0;
}
