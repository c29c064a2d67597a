// A stand-in for a compile tool. Every run appends one line to a log,
// "stub-calls.log" beside the stub (or the file named by VESK_STUB_LOG):
// the working folder, the stub's own file name and each argument, joined by
// '|'. Like a real tool it leaves "<stem>.bsp" and "<stem>.pts" beside the
// map, the stem being its last argument. It exits with the code in
// VESK_STUB_EXIT_<name> or VESK_STUB_EXIT (0 when neither is set). With
// VESK_STUB_FDS set, it first writes the numbers of the descriptors it was
// given, one per line, to the file that names.
//
// VESK_STUB_MODE_<name> or VESK_STUB_MODE makes it act like a real tool:
//   sealed  prints progress (with carriage returns), a "Warning:" line, an
//           "Error:" line when it exits non-zero, writes "<stem>.bsp" and
//           removes a stale "<stem>.pts", as on a map without a leak;
//   leak    the same output with the leak report ("LEAK LEAK LEAK" and the
//           entity it was found from), writes "<stem>.bsp", ".pts" and
//           ".err", and still exits 0;
//   long    prints progress until it is stopped, with a child process of its
//           own; "<pid> <child pid>" goes to the file VESK_STUB_PIDS names;
//   setsid  first starts a process that ignores SIGTERM, in a session of its
//           own and handed to init (it forks twice), then prints progress
//           until it is stopped; "<pid> <that pid>" goes to VESK_STUB_PIDS;
//   deaf    ignores SIGTERM, SIGHUP and SIGINT and prints progress until it
//           is killed; "<pid>" goes to VESK_STUB_PIDS;
//   chatty  prints lines as fast as it can until it is stopped; "<pid>" goes
//           to VESK_STUB_PIDS.
// Each run adds its line to VESK_STUB_PIDS, which appears whole.
// VESK_STUB_FAIL_MAP=<name> makes it exit 1 on the map of that name (its
// file name without the extension), whatever else is set.
// VESK_STUB_BUSY_MS=<ms> first keeps one core busy for that long.
// VESK_STUB_MEET=<folder>:<n> first leaves a file in the folder and waits
// until n runs have left theirs (one minute at most, then it fails), so that
// a test sees runs overlap without depending on timing.
// VESK_STUB_FLOOD=<bytes> first prints that much output, lines and
// progress redraws; VESK_STUB_LINE=<bytes> prints that much as one line with no
// line feed until its end. With VESK_STUB_STRICT=1 an option the real tools do not
// know gets the usage text and exit 1. Mode "crash" ends the stub by SIGABRT.
//
// VESK_STUB_USAGE_<name> or VESK_STUB_USAGE makes it a tool whose options are
// probed: its value lists the options its usage text names ("none": it
// prints no usage at all), and VESK_STUB_KNOWS those it accepts without
// listing them. Every run then prints the usage and exits 1, as the real
// tools do when no map is given; an option that is neither listed nor known
// first gets `Unknown option "-x"`. It writes no files. Modes "long",
// "deaf" and "chatty" still apply, for a tool that does not answer; mode
// "setsid" leaves its process behind and answers.
#include <dirent.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string ownPath() {
    char buffer[PATH_MAX] = {};
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string{};
}

int exitCode(const std::string& name) {
    const char* own = std::getenv(("VESK_STUB_EXIT_" + name).c_str());
    const char* all = std::getenv("VESK_STUB_EXIT");
    const char* code = own != nullptr ? own : all;
    return code != nullptr ? std::atoi(code) : 0;
}

void listDescriptors(const char* file) {
    std::string list;
    if (DIR* dir = ::opendir("/proc/self/fd")) {
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != ".." && std::atoi(name.c_str()) != ::dirfd(dir))
                list += name + "\n";
        }
        ::closedir(dir);
    }
    std::ofstream(file) << list;
}

std::string setting(const std::string& key, const std::string& name) {
    const char* own = std::getenv((key + "_" + name).c_str());
    const char* all = std::getenv(key.c_str());
    return own != nullptr ? own : all != nullptr ? all : "";
}

// Options of the real tools; those marked take a value.
struct KnownOption {
    const char* name;
    bool value;
};
constexpr KnownOption kOptions[] = {
    {"-estimate", false}, {"-chart", false},         {"-low", false},      {"-high", false},
    {"-full", false},     {"-fast", false},          {"-extra", false},    {"-noinfo", false},
    {"-verbose", false},  {"-nowadtextures", false}, {"-leakonly", false}, {"-wadinclude", true},
    {"-bounce", true},    {"-threads", true},        {"-dev", true},       {"-texdata", true},
};

// The first option in argv that no real tool knows; nullptr when none.
const char* unknownOption(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] != '-')
            continue;
        bool known = false;
        for (const KnownOption& o : kOptions) {
            if (std::strcmp(o.name, argv[i]) == 0) {
                known = true;
                i += o.value ? 1 : 0;
                break;
            }
        }
        if (!known)
            return argv[i];
    }
    return nullptr;
}

void print(const std::string& text) {
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
}

// True when the blank-separated list holds the word.
bool listed(const std::string& list, const char* word) {
    size_t start = 0;
    while (start < list.size()) {
        size_t end = list.find(' ', start);
        if (end == std::string::npos)
            end = list.size();
        if (list.compare(start, end - start, word) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

// A tool being probed: the usage text, after the complaint about the first
// option it does not know.
int answerProbe(const std::string& name, const std::string& usage, int argc, char** argv) {
    const std::string knows = setting("VESK_STUB_KNOWS", name);
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] == '-' && !listed(usage, argv[i]) && !listed(knows, argv[i])) {
            print("Unknown option \"" + std::string{argv[i]} + "\"\n\n");
            break;
        }
    }
    if (usage != "none") {
        print("Usage: " + name + " [options] mapfile\n");
        for (size_t start = 0; start < usage.size();) {
            size_t end = usage.find(' ', start);
            if (end == std::string::npos)
                end = usage.size();
            print("    " + usage.substr(start, end - start) + "  : an option\n");
            start = end + 1;
        }
    }
    return 1;
}

// A dotted count as the real tools draw it, redrawn with carriage returns.
void progress(const std::string& title) {
    std::string drawn = title + " ";
    for (int step = 0; step <= 10; ++step) {
        drawn += std::to_string(step) + (step < 10 ? "..." : "");
        print("\r" + drawn);
    }
    print(" (0.01 seconds)\n");
}

void flood(long bytes) {
    std::string line;
    for (long written = 0, n = 0; written < bytes; ++n) {
        if (n % 4 == 3)
            line = "\r" + std::to_string(n % 101) + "%";
        else
            line = "\nflood line " + std::to_string(n) + " of output from the stub tool";
        std::fwrite(line.data(), 1, line.size(), stdout);
        written += static_cast<long>(line.size());
    }
    print("\n");
}

void longLine(long bytes) {
    const std::string piece(65536, 'x');
    for (long written = 0; written < bytes; written += static_cast<long>(piece.size()))
        std::fwrite(piece.data(), 1,
                    std::min<size_t>(piece.size(), static_cast<size_t>(bytes - written)), stdout);
    print("\n");
}

// Adds a line of pids to the file, which is replaced whole.
void recordPids(const std::string& file, const std::string& pids) {
    if (file.empty())
        return;
    std::string text;
    if (std::ifstream in{file}) {
        std::ostringstream all;
        all << in.rdbuf();
        text = all.str();
    }
    const std::string temp = file + ".tmp";
    std::ofstream(temp) << text << pids << '\n';
    std::rename(temp.c_str(), file.c_str());
}

[[noreturn]] void printProgressForever() {
    for (int n = 0;; n = (n + 1) % 101) {
        print("\r" + std::to_string(n) + "%");
        ::usleep(50'000);
    }
}

// Starts a process that ignores SIGTERM in a session of its own, handed to
// init (or to whoever adopts orphans); returns its pid.
pid_t leaveDetachedProcess() {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return -1;
    const pid_t middle = ::fork();
    if (middle == 0) {
        ::setsid();
        const pid_t left = ::fork();
        if (left == 0) {
            ::signal(SIGTERM, SIG_IGN);
            for (;;)
                ::pause();
        }
        [[maybe_unused]] const ssize_t n = ::write(pipeFds[1], &left, sizeof left);
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    pid_t left = -1;
    if (middle > 0) {
        [[maybe_unused]] const ssize_t n = ::read(pipeFds[0], &left, sizeof left);
        ::waitpid(middle, nullptr, 0);
    }
    ::close(pipeFds[0]);
    return left;
}

// The modes that never end by themselves.
bool runsUntilStopped(const std::string& mode) {
    return mode == "long" || mode == "setsid" || mode == "deaf" || mode == "chatty";
}

// Runs until a signal ends it, as the mode says.
[[noreturn]] void runUntilStopped(const std::string& mode, const std::string& pids) {
    if (mode == "long") {
        // With a child that does the same.
        const pid_t child = ::fork();
        if (child == 0) {
            for (;;)
                ::pause();
        }
        recordPids(pids, std::to_string(::getpid()) + " " + std::to_string(child));
    } else if (mode == "deaf") {
        for (const int s : {SIGTERM, SIGHUP, SIGINT})
            ::signal(s, SIG_IGN);
        recordPids(pids, std::to_string(::getpid()));
    } else if (mode == "chatty") {
        recordPids(pids, std::to_string(::getpid()));
        for (long n = 0;; ++n)
            print("chatty line " + std::to_string(n) + " of output from the stub tool\n");
    }
    printProgressForever();
}

// Keeps one core busy for ms milliseconds: reading the clock is the work.
void busy(long ms) {
    timespec start{};
    ::clock_gettime(CLOCK_MONOTONIC, &start);
    for (;;) {
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        if ((now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000 >= ms)
            return;
    }
}

size_t entries(const std::string& folder) {
    size_t count = 0;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir))
            count += entry->d_name[0] != '.' ? 1 : 0;
        ::closedir(dir);
    }
    return count;
}

// Leaves a file in folder and waits for n of them; false when they do not come.
bool meet(const std::string& where) {
    const size_t colon = where.rfind(':');
    const std::string folder = where.substr(0, colon);
    const auto n = static_cast<size_t>(std::atol(where.c_str() + colon + 1));
    std::ofstream(folder + "/" + std::to_string(::getpid())) << "here\n";
    for (int turn = 0; turn < 6000; ++turn) {
        if (entries(folder) >= n)
            return true;
        ::usleep(10'000);
    }
    return false;
}

// Appends the record in one write.
void appendRecord(const std::string& log, const std::string& record) {
    const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd >= 0) {
        [[maybe_unused]] const ssize_t n = ::write(fd, record.data(), record.size());
        ::close(fd);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (const char* fds = std::getenv("VESK_STUB_FDS"))
        listDescriptors(fds);
    const std::string self = ownPath();
    const std::string name = self.substr(self.rfind('/') + 1);
    const char* logEnv = std::getenv("VESK_STUB_LOG");
    const std::string log =
        logEnv != nullptr ? logEnv : self.substr(0, self.rfind('/')) + "/stub-calls.log";

    char cwd[PATH_MAX] = {};
    std::string record = ::getcwd(cwd, sizeof cwd) != nullptr ? cwd : "?";
    record += "|" + name;
    for (int i = 1; i < argc; ++i)
        record += std::string{"|"} + argv[i];
    record += "\n";

    const std::string mode = setting("VESK_STUB_MODE", name);
    int code = exitCode(name);
    if (mode == "crash")
        std::abort();
    const std::string pids = setting("VESK_STUB_PIDS", name);
    if (mode == "setsid")
        recordPids(pids, std::to_string(::getpid()) + " " + std::to_string(leaveDetachedProcess()));
    if (const std::string usage = setting("VESK_STUB_USAGE", name); !usage.empty()) {
        appendRecord(log, record);
        if (runsUntilStopped(mode) && mode != "setsid")
            runUntilStopped(mode, pids);
        return answerProbe(name, usage, argc, argv);
    }
    if (setting("VESK_STUB_STRICT", name) == "1") {
        if (const char* option = unknownOption(argc, argv)) {
            print("Unknown option \"" + std::string{option} + "\"\n\nUsage: " + name +
                  " [options] mapfile\n  -estimate  -chart  -low  -high  -threads n\n");
            return 1;
        }
    }
    if (const std::string ms = setting("VESK_STUB_BUSY_MS", name); !ms.empty())
        busy(std::atol(ms.c_str()));
    if (const std::string where = setting("VESK_STUB_MEET", name); !where.empty() && !meet(where)) {
        print("Error: the other runs never came\n");
        return 1;
    }
    if (const std::string bytes = setting("VESK_STUB_FLOOD", name); !bytes.empty())
        flood(std::atol(bytes.c_str()));
    if (const std::string bytes = setting("VESK_STUB_LINE", name); !bytes.empty())
        longLine(std::atol(bytes.c_str()));
    if (runsUntilStopped(mode))
        runUntilStopped(mode, pids);
    const bool hasMap = argc > 1 && argv[argc - 1][0] != '-';
    const std::string stem = hasMap ? argv[argc - 1] : "";
    if (const char* failing = std::getenv("VESK_STUB_FAIL_MAP");
        failing != nullptr && hasMap && stem.substr(stem.rfind('/') + 1) == failing)
        code = 1;
    if (mode == "sealed" || mode == "leak") {
        print(name + " v1.0 (stub)\n");
        progress("BuildTree:");
        print("Warning: texture 'AAATRIGGER' is not in any wad\n");
        if (mode == "leak") {
            print(
                "Error: === LEAK in hull 0 ===\n"
                "Entity info_player_start @ (-368,-176, 36)\n"
                "LEAK LEAK LEAK\n");
        }
        progress("FloodPortals:");
        if (code != 0)
            print("Error: the stub was told to fail\n");
        if (hasMap) {
            std::ofstream(stem + ".bsp") << "bsp by " << name << "\n";
            if (mode == "leak") {
                std::ofstream(stem + ".pts") << "pts by " << name << "\n";
                std::ofstream(stem + ".err") << "leak found by " << name << "\n";
            } else {
                ::unlink((stem + ".pts").c_str());
            }
        }
    } else if (hasMap) {
        std::ofstream(stem + ".bsp") << "bsp by " << name << "\n";
        std::ofstream(stem + ".pts") << "pts by " << name << "\n";
    }
    // The record goes last, so that a reader who sees it also sees the files.
    appendRecord(log, record);
    return code;
}
