/*
 * Wraps POSIX file calls so that failure shows as false, an empty string or an empty optional.
 * Existence and stamp queries share statPath, which follows symbolic links, so a link is judged by
 * its target. Both whole-file and piecewise reads go through openRegularForReading, whose stat
 * gives the size that bounds them. No state is kept between calls except the process's current
 * directory, against which relative paths are resolved.
 */
#include "platform/FileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <functional>
#include <vector>

#include "platform/UniqueFd.h"

namespace vesk::platform::fs {

namespace {

bool statPath(const std::string& path, struct stat& st) {
    return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

// How far a read may go past the size the file had when it was opened. A file
// that is still growing beyond that is refused rather than read without end.
constexpr size_t kReadSlack = size_t{64} * 1024;

}  // namespace

std::string folderOf(const std::string& path) {
    const auto pos = path.find_last_of('/');
    if (pos == std::string::npos)
        return ".";
    // With the only "/" at the front, as in "/a", substr would give an empty text; "/a/b" gives
    // "/a".
    if (pos == 0)
        return "/";
    return path.substr(0, pos);
}

bool writeAll(int fd, std::string_view bytes) {
    const char* data = bytes.data();
    size_t size = bytes.size();
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // A short write moves on past what was taken: after 3 of 10 bytes, 7 are left for the next
        // call.
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Opens a file to read it without blocking on a FIFO or a device: only a
// regular file is accepted. O_NONBLOCK does not change how a regular file is
// read, so it stays set.
int openRegularForReading(const std::string& path, struct stat& st) {
    UniqueFd fd{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    // fstat asks the open descriptor, not the path, so a file swapped in after the open cannot
    // change the answer.
    if (!fd.ok() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    const int result = fd.get();
    // Ownership passes to the caller, who must close the result; without the release, fd would
    // close it on return.
    fd.release();
    return result;
}

std::string bytesAt(const std::string& path, off_t offset, size_t count) {
    std::string bytes(count, '\0');
    const UniqueFd fd{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
    if (!fd.ok())
        return {};
    ssize_t n = -1;
    do {
        n = ::pread(fd.get(), bytes.data(), count, offset);
    } while (n < 0 && errno == EINTR);
    // An error or an offset past the end gives an empty text, a short read only the bytes that
    // came.
    bytes.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return bytes;
}

bool fileExists(const std::string& path) {
    struct stat st {};
    return statPath(path, st) && !S_ISDIR(st.st_mode);
}

bool dirExists(const std::string& path) {
    struct stat st {};
    return statPath(path, st) && S_ISDIR(st.st_mode);
}

std::string resolvedPath(const std::string& path) {
    char* real = ::realpath(path.c_str(), nullptr);
    if (real == nullptr)
        return {};
    std::string result{real};
    std::free(real);
    return result;
}

bool createDirectory(const std::string& path) {
    return !path.empty() && ::mkdir(path.c_str(), 0777) == 0;
}

bool removeDirectory(const std::string& path) {
    return !path.empty() && ::rmdir(path.c_str()) == 0;
}

bool deleteFile(const std::string& path) {
    // fileExists looks at a link's target, but unlink removes the link itself: a link to a file
    // goes and the file stays, while a link to a folder or to nothing is left.
    return fileExists(path) && ::unlink(path.c_str()) == 0;
}

std::optional<std::int64_t> lastWriteStamp(const std::string& path) {
    struct stat st {};
    if (!statPath(path, st) || S_ISDIR(st.st_mode))
        return std::nullopt;
    // 2 s and 5 ns give 2000000005. The widening to 64 bits comes before the multiplication, so a
    // narrower time_t would not overflow.
    return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
}

std::optional<std::string> readFile(const std::string& path) {
    struct stat st {};
    UniqueFd in{openRegularForReading(path, st)};
    if (!in.ok())
        return std::nullopt;
    // A file of 100 bytes may grow to 65636 while it is read; one byte more and the result is
    // none.
    const size_t limit = static_cast<size_t>(st.st_size) + kReadSlack;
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
        if (text.size() > limit)
            return std::nullopt;
    }
}

bool readFileInChunks(const std::string& path, std::size_t chunk,
                      const std::function<bool(std::string_view)>& take) {
    struct stat st {};
    UniqueFd in{openRegularForReading(path, st)};
    if (!in.ok() || chunk == 0)
        return false;
    std::vector<char> buffer(std::min<std::size_t>(chunk, static_cast<std::size_t>(st.st_size)) +
                             1);
    // Bytes added after the open are not read, since left starts at the size from then. For an
    // empty file take is not called and the result is still true.
    auto left = static_cast<std::size_t>(st.st_size);
    while (left > 0) {
        const ssize_t n = ::read(in.get(), buffer.data(), std::min(buffer.size(), left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;  // the file became shorter while it was read
        left -= static_cast<std::size_t>(n);
        if (!take(std::string_view(buffer.data(), static_cast<std::size_t>(n))))
            return false;
    }
    return true;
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
    // readlink writes no closing null, so the length it returns sets the end of the string.
    return n > 0 ? std::string(buffer.data(), static_cast<size_t>(n)) : std::string{};
}

}  // namespace vesk::platform::fs
