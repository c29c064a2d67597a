// A stand-in for a compile tool. Every run appends one line to a log,
// "stub-calls.log" beside the stub (or the file named by VESK_STUB_LOG):
// the working folder, the stub's own file name and each argument, joined by
// '|'. Like a real tool it leaves "<stem>.bsp" and "<stem>.pts" beside the
// map, the stem being its last argument. It exits with the code in
// VESK_STUB_EXIT_<name> or VESK_STUB_EXIT (0 when neither is set). With
// VESK_STUB_FDS set, it first writes the numbers of the descriptors it was
// given, one per line, to the file that names.
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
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

    if (argc > 1 && argv[argc - 1][0] != '-') {
        const std::string stem = argv[argc - 1];
        std::ofstream(stem + ".bsp") << "bsp by " << name << "\n";
        std::ofstream(stem + ".pts") << "pts by " << name << "\n";
    }
    // The record goes last and in one write, so that a reader who sees it
    // also sees the files.
    const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd >= 0) {
        [[maybe_unused]] const ssize_t n = ::write(fd, record.data(), record.size());
        ::close(fd);
    }
    return exitCode(name);
}
