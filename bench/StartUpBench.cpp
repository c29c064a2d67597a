// Start-up of the main window against the bare window: the same four pages
// with the same controls, in their new-window state, with nothing behind
// them (no services, handlers, state file, console, history or probes). The
// wall time, the CPU time and the peak memory of a process from its start to
// its window's first paint.
//
// Each run is a process of its own (this program started again with "child
// vesk" or "child bare"), so that every start pays for its own loading, and
// the parent takes the child's figures from wait4. The two kinds alternate,
// so that a change of load on the machine falls on both. Both children are
// the same executable, so they load the same libraries: the ratio is the
// work that the window's start does beyond making and showing its controls.
//
// The program's window starts twice: as on a user's first start (no state
// file, no history), and with a state file naming a map, its folders and a
// tools folder, as on every later start. HOME and the XDG folders point into
// a folder of the run, which is removed afterwards.
//
// Usage: startup_bench [runs] [json file]. The children run on Qt's offscreen
// platform unless STARTUP_BENCH_PLATFORM is set: then on the one that
// QT_QPA_PLATFORM or the display gives.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QEvent>
#include <QFont>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/TformMain.h"

namespace {

using namespace vesk;

// Quits the event loop at the window's first paint.
class FirstPaint : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The quit waits for the paint to reach the window's backing store.
        if (event->type() == QEvent::Paint)
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        return QObject::eventFilter(watched, event);
    }
};

// A child run: makes the window, shows it and ends at its first paint,
// without the work of closing it.
int child(const std::string& kind) {
    int argc = 1;
    char name[] = "vesk";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    QApplication::setApplicationName("VESK");
    QFont font("DejaVu Sans");
    font.setPixelSize(11);
    QApplication::setFont(font);
    app::TformMain::Environment environment;
    environment.executablePath =
        std::string(std::getenv("STARTUP_BENCH_HOME")) + "/" + kind + "/vesk";
    environment.controlsOnly = kind == "bare";
    const auto window = std::make_unique<app::TformMain>(environment);
    FirstPaint watcher;
    window->installEventFilter(&watcher);
    window->show();
    QApplication::exec();
    std::printf("  %s window: %d widgets\n", kind.c_str(),
                static_cast<int>(window->findChildren<QWidget*>().size()));
    std::fflush(stdout);
    ::_exit(0);
}

struct Figures {
    double wall = 0;
    double cpu = 0;
    double peakMb = 0;
};

// Runs one child; its count of widgets goes to stderr when say is set.
Figures runChild(const char* self, const char* kind, const std::string& home, bool say = false) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(say ? STDERR_FILENO : ::open("/dev/null", O_WRONLY), STDOUT_FILENO);
        ::setenv("STARTUP_BENCH_HOME", home.c_str(), 1);
        ::setenv("HOME", home.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (home + "/cache").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", home.c_str(), 1);
        if (std::getenv("STARTUP_BENCH_PLATFORM") == nullptr)
            ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::execl(self, self, "child", kind, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    const auto end = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "the %s child failed\n", kind);
        std::exit(1);
    }
    const auto seconds = [](timeval t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return {std::chrono::duration<double>(end - start).count(),
            seconds(usage.ru_utime) + seconds(usage.ru_stime),
            static_cast<double>(usage.ru_maxrss) / 1024.0};
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::string list(const std::vector<double>& values) {
    std::string text;
    for (const double v : values)
        text += (text.empty() ? "" : ", ") + std::to_string(v);
    return "[" + text + "]";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "child")
        return child(argv[2]);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    char folder[] = "/tmp/vesk-startup-XXXXXX";  // mode 0700, as XDG_RUNTIME_DIR must be
    if (::mkdtemp(folder) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string home = folder;
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    // The program folders of the two starts of the program's window.
    std::filesystem::create_directories(home + "/first");
    for (const char* sub : {"/saved/maps", "/saved/hl/maps", "/saved/tools"})
        std::filesystem::create_directories(home + sub);
    std::ofstream(home + "/saved/maps/castle.map") << "{\n\"classname\" \"worldspawn\"\n}\n";
    std::ofstream(home + "/saved/vesk.ini")
        << "[files]\nmap=" << home << "/saved/maps/castle.map\nbsp=" << home
        << "/saved/hl/maps\ntools=" << home << "/saved/tools\nhalflife=" << home
        << "/saved/hl/hl.exe\ncline=-dev\n";
    struct Series {
        const char* kind;
        std::vector<double> wall, cpu, peak;
    } series[] = {{"bare", {}, {}, {}}, {"first", {}, {}, {}}, {"saved", {}, {}, {}}};
    // One start of each first, not counted: the files they read are then in
    // the page cache for every counted run.
    for (auto& s : series)
        runChild(self.c_str(), s.kind, home, true);
    for (int i = 0; i < runs; ++i) {
        for (auto& s : series) {
            const Figures f = runChild(self.c_str(), s.kind, home);
            s.wall.push_back(f.wall);
            s.cpu.push_back(f.cpu);
            s.peak.push_back(f.peakMb);
        }
    }
    std::filesystem::remove_all(home);
    const Series& bare = series[0];
    std::fprintf(stderr, "start-up to the first paint, median of %d runs each:\n", runs);
    for (const Series* vesk : {&series[1], &series[2]}) {
        std::fprintf(stderr,
                     "  %s start: wall %.1f ms against %.1f ms bare: %.2fx\n"
                     "  %s start: CPU  %.1f ms against %.1f ms bare: %.2fx (goal <= 1.25x)\n"
                     "  %s start: peak %.1f MB against %.1f MB bare: %.2fx (goal <= 1.2x)\n",
                     vesk->kind, median(vesk->wall) * 1e3, median(bare.wall) * 1e3,
                     median(vesk->wall) / median(bare.wall), vesk->kind, median(vesk->cpu) * 1e3,
                     median(bare.cpu) * 1e3, median(vesk->cpu) / median(bare.cpu), vesk->kind,
                     median(vesk->peak), median(bare.peak), median(vesk->peak) / median(bare.peak));
    }
    if (argc > 2) {
        std::ofstream out(argv[2]);
        out << "{\"results\": [";
        bool first = true;
        for (const auto& s : series) {
            out << (first ? "" : ", ") << "{\"command\": \"" << s.kind
                << "\", \"times\": " << list(s.wall) << ", \"cpu\": " << list(s.cpu)
                << ", \"peak_mb\": " << list(s.peak) << "}";
            first = false;
        }
        out << "]}\n";
    }
    return 0;
}
