// A stand-in for a Windows compile tool, built with mingw-w64 and run under
// wine by the tests. Without options it prints each argument as "[arg]" and
// exits 0. Options, each taking the next argument:
//   --lines N    prints "line 0" to "line N-1"
//   --read FILE  prints FILE's text; exits 2 when it cannot be opened
//   --linger DIR starts a copy of itself that keeps our output open until
//                DIR\stop exists, writing DIR\lingering when it runs and
//                DIR\gone when it ends
// and --crash writes through a null pointer.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool exists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

void touch(const std::string& path) {
    if (FILE* f = std::fopen(path.c_str(), "w"))
        std::fclose(f);
}

int waitForStop(const std::string& folder) {
    touch(folder + "\\lingering");
    while (!exists(folder + "\\stop"))
        Sleep(50);
    touch(folder + "\\gone");
    return 0;
}

// Starts this program again with "--wait folder", sharing our output.
bool startLingering(const std::string& folder) {
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string line = std::string{"\""} + self + "\" --wait \"" + folder + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                        &process))
        return false;
    while (!exists(folder + "\\lingering"))
        Sleep(20);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const char* next = i + 1 < argc ? argv[i + 1] : "";
        if (arg == "--crash") {
            volatile int* nowhere = nullptr;
            *nowhere = 1;
        } else if (arg == "--wait") {
            return waitForStop(next);
        } else if (arg == "--lines") {
            for (int n = 0; n < std::atoi(next); ++n)
                std::printf("line %d\n", n);
            ++i;
        } else if (arg == "--read") {
            FILE* f = std::fopen(next, "rb");
            if (f == nullptr) {
                std::printf("Error opening %s\n", next);
                return 2;
            }
            char buffer[4096];
            size_t n = 0;
            while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
                std::fwrite(buffer, 1, n, stdout);
            std::fclose(f);
            ++i;
        } else if (arg == "--linger") {
            std::fflush(stdout);
            if (!startLingering(next))
                return 3;
            ++i;
        } else {
            std::printf("[%s]\n", argv[i]);
        }
    }
    std::fflush(stdout);
    return 0;
}
