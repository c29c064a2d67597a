#include "platform/FileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <random>

namespace vesk::platform::fs {

namespace {

char lowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
char upperAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool statPath(const std::string& path, struct stat& st) {
    return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

// A file descriptor that closes itself.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { reset(); }
    int get() const { return fd_; }
    bool ok() const { return fd_ >= 0; }
    bool reset() {
        const bool closed = fd_ < 0 || ::close(fd_) == 0;
        fd_ = -1;
        return closed;
    }

private:
    int fd_;
};

std::string folderOf(const std::string& path) {
    const auto pos = path.find_last_of('/');
    if (pos == std::string::npos)
        return ".";
    if (pos == 0)
        return "/";
    return path.substr(0, pos);
}

// Creates a fresh temporary file beside target; returns its descriptor and path.
int createTempBeside(const std::string& target, std::string& tempPath) {
    static std::mt19937_64 rng{std::random_device{}()};
    const std::string folder = folderOf(target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::array<char, 32> suffix{};
        std::snprintf(suffix.data(), suffix.size(), ".vesk-%016llx.tmp",
                      static_cast<unsigned long long>(rng()));
        tempPath = folder + "/" + suffix.data();
        const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

bool writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool copyContents(int in, int out, off_t size) {
    off_t copied = 0;
    while (copied < size) {
        const ssize_t n =
            ::copy_file_range(in, nullptr, out, nullptr, static_cast<size_t>(size - copied), 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        copied += n;
    }
    if (copied == size)
        return true;
    // copy_file_range is not available across every pair of file systems:
    // finish with plain reads and writes from where it stopped.
    if (::lseek(in, copied, SEEK_SET) < 0 || ::lseek(out, copied, SEEK_SET) < 0)
        return false;
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        if (!writeAll(out, buffer.data(), static_cast<size_t>(n)))
            return false;
    }
}

}  // namespace

bool fileExists(const std::string& path) {
    struct stat st {};
    return statPath(path, st) && !S_ISDIR(st.st_mode);
}

bool dirExists(const std::string& path) {
    struct stat st {};
    return statPath(path, st) && S_ISDIR(st.st_mode);
}

bool createDirectory(const std::string& path) {
    return !path.empty() && ::mkdir(path.c_str(), 0777) == 0;
}

bool removeDirectory(const std::string& path) {
    return !path.empty() && ::rmdir(path.c_str()) == 0;
}

bool deleteFile(const std::string& path) {
    return fileExists(path) && ::unlink(path.c_str()) == 0;
}

std::optional<std::int64_t> lastWriteStamp(const std::string& path) {
    struct stat st {};
    if (!statPath(path, st) || S_ISDIR(st.st_mode))
        return std::nullopt;
    return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
}

bool copyFile(const std::string& source, const std::string& target) {
    Fd in{::open(source.c_str(), O_RDONLY | O_CLOEXEC)};
    struct stat st {};
    if (!in.ok() || ::fstat(in.get(), &st) != 0 || S_ISDIR(st.st_mode))
        return false;
    if (dirExists(target))
        return false;
    std::string tempPath;
    Fd out{createTempBeside(target, tempPath)};
    if (!out.ok())
        return false;
    const std::array<timespec, 2> times{st.st_atim, st.st_mtim};
    const bool ok = copyContents(in.get(), out.get(), st.st_size) &&
                    ::fchmod(out.get(), st.st_mode & 07777) == 0 &&
                    ::futimens(out.get(), times.data()) == 0 && out.reset() &&
                    ::rename(tempPath.c_str(), target.c_str()) == 0;
    if (!ok)
        ::unlink(tempPath.c_str());
    return ok;
}

std::optional<std::string> findFileAnyExtensionCase(const std::string& stem,
                                                    std::string_view extension) {
    std::vector<size_t> letters;  // positions of the extension's letters
    for (size_t i = 0; i < extension.size() && letters.size() < 8; ++i) {
        if (lowerAscii(extension[i]) != upperAscii(extension[i]))
            letters.push_back(i);
    }
    // Bit i of a mask puts letter i in capitals.
    const auto spelling = [&](unsigned mask) {
        std::string text{extension};
        for (size_t i = 0; i < letters.size(); ++i) {
            char& c = text[letters[i]];
            c = (mask & (1u << i)) ? upperAscii(c) : lowerAscii(c);
        }
        return text;
    };
    const unsigned all = (1u << letters.size()) - 1;
    std::vector<std::string> tried{std::string{extension}, spelling(0), spelling(all)};
    for (unsigned mask = 1; mask < all; ++mask)
        tried.push_back(spelling(mask));
    for (size_t i = 0; i < tried.size(); ++i) {
        if (std::find(tried.begin(), tried.begin() + static_cast<long>(i), tried[i]) !=
            tried.begin() + static_cast<long>(i)) {
            continue;  // already probed
        }
        if (fileExists(stem + tried[i]))
            return stem + tried[i];
    }
    return std::nullopt;
}

std::optional<std::string> readFile(const std::string& path) {
    Fd in{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    struct stat st {};
    if (!in.ok() || ::fstat(in.get(), &st) != 0 || S_ISDIR(st.st_mode))
        return std::nullopt;
    std::string text;
    text.reserve(static_cast<size_t>(st.st_size));
    std::array<char, 65536> buffer{};
    for (;;) {
        const ssize_t n = ::read(in.get(), buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            return text;
        text.append(buffer.data(), static_cast<size_t>(n));
    }
}

bool writeFileAtomic(const std::string& path, std::string_view bytes) {
    if (path.empty() || dirExists(path))
        return false;
    std::string tempPath;
    Fd out{createTempBeside(path, tempPath)};
    if (!out.ok())
        return false;
    struct stat st {};
    // An existing file keeps its permission bits.
    const bool keepMode = ::stat(path.c_str(), &st) == 0;
    const bool ok = writeAll(out.get(), bytes.data(), bytes.size()) &&
                    (!keepMode || ::fchmod(out.get(), st.st_mode & 07777) == 0) && out.reset() &&
                    ::rename(tempPath.c_str(), path.c_str()) == 0;
    if (!ok)
        ::unlink(tempPath.c_str());
    return ok;
}

bool matchesMask(std::string_view name, std::string_view mask) {
    // Iterative wildcard match with backtracking to the last '*'.
    size_t n = 0, m = 0, starM = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (m < mask.size() && (mask[m] == '?' || lowerAscii(mask[m]) == lowerAscii(name[n]))) {
            ++n;
            ++m;
        } else if (m < mask.size() && mask[m] == '*') {
            starM = m++;
            starN = n;
        } else if (starM != std::string_view::npos) {
            m = starM + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == '*')
        ++m;
    return m == mask.size();
}

std::vector<std::string> listFiles(const std::string& folder, std::string_view mask) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr)
        return names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.empty() || name[0] == '.' || !matchesMask(name, mask))
            continue;
        std::string full = folder;
        if (!full.empty() && full.back() != '/')
            full.push_back('/');
        full += name;
        struct stat st {};
        if (::stat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            names.push_back(name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return std::lexicographical_compare(
            a.begin(), a.end(), b.begin(), b.end(),
            [](char x, char y) { return lowerAscii(x) < lowerAscii(y); });
    });
    return names;
}

std::string currentDirectory() {
    std::vector<char> buffer(4096);
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE)
            return {};
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

bool setCurrentDirectory(const std::string& path) {
    return !path.empty() && ::chdir(path.c_str()) == 0;
}

std::string executablePath() {
    std::vector<char> buffer(4096);
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    return n > 0 ? std::string(buffer.data(), static_cast<size_t>(n)) : std::string{};
}

}  // namespace vesk::platform::fs
