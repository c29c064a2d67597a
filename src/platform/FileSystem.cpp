#include "platform/FileSystem.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>

#include "platform/TextCase.h"

namespace vesk::platform::fs {

namespace {

bool statPath(const std::string& path, struct stat& st) {
    return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

// A file descriptor that closes itself.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    Fd& operator=(Fd&& other) noexcept {
        if (this != &other) {
            reset();
            fd_ = other.fd_;
            other.fd_ = -1;
        }
        return *this;
    }
    ~Fd() { reset(); }
    int get() const { return fd_; }
    bool ok() const { return fd_ >= 0; }
    void release() { fd_ = -1; }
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

// Every temporary file we make is named kTempPrefix, sixteen hex digits and
// kTempSuffix: hidden, and told apart from anything a user names.
constexpr std::string_view kTempPrefix = ".vesk-";
constexpr std::string_view kTempSuffix = ".tmp";

// How far a read may go past the size the file had when it was opened. A file
// that is still growing beyond that is refused rather than read without end.
constexpr size_t kReadSlack = 64 * 1024;

// Creates a fresh temporary file beside target and locks it for as long as it
// is open, so that a clean-up by another process leaves it alone; returns its
// descriptor, path and status, or -1.
int createTempBeside(const std::string& target, std::string& tempPath, struct stat& st) {
    static std::mt19937_64 rng{std::random_device{}()};
    const std::string folder = folderOf(target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::array<char, 32> suffix{};
        std::snprintf(suffix.data(), suffix.size(), "%s%016llx%s", kTempPrefix.data(),
                      static_cast<unsigned long long>(rng()), kTempSuffix.data());
        tempPath = folder + "/" + suffix.data();
        const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno != EEXIST)
                return -1;
            continue;
        }
        // A clean-up may take the lock between the creation and ours and then
        // removes the file: try another name.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &st) == 0 && st.st_nlink > 0)
            return fd;
        ::close(fd);
    }
    return -1;
}

CopyMethod gFirstCopyMethod = CopyMethod::Clone;
CopyMethod gLastCopyMethod = CopyMethod::Plain;

// Copy errors that only mean "not this way here": the next way is tried.
bool unsupported(int error) {
    return error == EOPNOTSUPP || error == ENOTTY || error == EXDEV || error == EINVAL ||
           error == ENOSYS || error == EBADF || error == ETXTBSY || error == EPERM;
}

// The byte ranges of in below size that hold data, in order; holes are left
// out. A file system that cannot tell holes gives the whole range.
bool forEachDataRange(int in, off_t size, const std::function<bool(off_t, off_t)>& copy) {
    off_t pos = 0;
    while (pos < size) {
        off_t data = ::lseek(in, pos, SEEK_DATA);
        if (data < 0 && errno == ENXIO)
            return true;  // a hole up to the end
        if (data < 0)
            return copy(pos, size);
        if (data >= size)
            return true;
        off_t hole = ::lseek(in, data, SEEK_HOLE);
        if (hole < 0 || hole > size)
            hole = size;
        if (!copy(data, hole))
            return false;
        pos = hole;
    }
    return true;
}

bool plainCopy(int in, int out, off_t from, off_t to, std::vector<char>& buffer) {
    if (buffer.empty())
        buffer.resize(1 << 20);
    while (from < to) {
        const size_t want = std::min(buffer.size(), static_cast<size_t>(to - from));
        const ssize_t n = ::pread(in, buffer.data(), want, from);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n == 0;  // a source that became shorter ends the copy
        const char* data = buffer.data();
        size_t left = static_cast<size_t>(n);
        off_t at = from;
        while (left > 0) {
            const ssize_t w = ::pwrite(out, data, left, at);
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                return false;
            data += w;
            left -= static_cast<size_t>(w);
            at += w;
        }
        from += n;
    }
    return true;
}

// Copies the first size bytes of in to out, an empty file, keeping the holes
// of in unless keepHoles is false (out then may hold old bytes that must be
// overwritten). A source that turns out shorter ends the copy early; one that
// grows adds nothing. Returns the length of the copy, or -1.
off_t copyContents(int in, int out, off_t size, bool keepHoles) {
    if (gFirstCopyMethod == CopyMethod::Clone && keepHoles) {
        if (::ioctl(out, FICLONE, in) == 0) {
            struct stat st {};
            if (::fstat(out, &st) != 0 || (st.st_size > size && ::ftruncate(out, size) != 0))
                return -1;
            gLastCopyMethod = CopyMethod::Clone;
            return std::min(st.st_size, size);
        }
        if (!unsupported(errno))
            return -1;
    }
    bool kernel = gFirstCopyMethod != CopyMethod::Plain;
    std::vector<char> buffer;
    off_t end = 0;
    const auto copyRange = [&](off_t from, off_t to) {
        while (kernel && from < to) {
            off_t inAt = from, outAt = from;
            const ssize_t n =
                ::copy_file_range(in, &inAt, out, &outAt, static_cast<size_t>(to - from), 0);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && unsupported(errno)) {
                kernel = false;  // not across these file systems: plain from here
                break;
            }
            if (n < 0)
                return false;
            if (n == 0) {
                to = from;  // the source became shorter
                break;
            }
            from += n;
            end = from;
        }
        if (!kernel && !plainCopy(in, out, from, to, buffer))
            return false;
        end = std::max(end, to);
        return true;
    };
    const bool copied = keepHoles ? forEachDataRange(in, size, copyRange) : copyRange(0, size);
    if (!copied)
        return -1;
    // A trailing hole, or a source that became shorter: the length is set.
    struct stat now {};
    if (::fstat(in, &now) != 0)
        return -1;
    const off_t length = std::min(size, now.st_size);
    if (::ftruncate(out, length) != 0)
        return -1;
    gLastCopyMethod = kernel ? CopyMethod::Kernel : CopyMethod::Plain;
    return length;
}

// The file a path finally names: symbolic links are followed, a relative link
// read against the folder of the link, so that a write through a link reaches
// its target even when the target does not exist yet. None for a loop.
std::optional<std::string> finalTarget(std::string path) {
    for (int depth = 0; depth < 40; ++depth) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path;
        std::vector<char> link(static_cast<size_t>(std::max<off_t>(st.st_size, 255)) + 1);
        const ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
        if (n <= 0 || static_cast<size_t>(n) >= link.size())
            return std::nullopt;
        std::string next(link.data(), static_cast<size_t>(n));
        path = next.front() == '/' ? next : folderOf(path) + "/" + next;
    }
    return std::nullopt;
}

void syncFolderOf(const std::string& path) {
    Fd folder{::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    // The new content is in place already; a file system that cannot sync a
    // folder is no reason to report the write as failed.
    if (folder.ok())
        ::fsync(folder.get());
}

// The new content of a file, on its way in. It goes to a locked temporary file
// beside the target that replaces the target at commit(), so the target is
// either the whole new content or left as it was. When the folder takes no new
// file but the target exists and may be written, the target itself is
// rewritten. An existing target that is not a regular file, or that may not
// be written, is never replaced.
class Replacement {
public:
    Replacement(const Replacement&) = delete;
    Replacement& operator=(const Replacement&) = delete;
    ~Replacement() {
        if (!tempPath_.empty()) {
            ::unlink(tempPath_.c_str());
        }
    }

    // Opens the way in for path; false when path may not be written.
    explicit Replacement(const std::string& path) {
        const auto target = path.empty() ? std::nullopt : finalTarget(path);
        if (!target)
            return;
        target_ = *target;
        struct stat st {};
        if (::stat(target_.c_str(), &st) == 0) {
            if (!S_ISREG(st.st_mode) || ::access(target_.c_str(), W_OK) != 0)
                return;
            existingMode_ = st.st_mode & 07777;
            existingOwner_ = st.st_uid;
            existingGroup_ = st.st_gid;
        } else if (errno != ENOENT) {
            return;
        }
        std::string tempPath;
        struct stat temp {};
        out_ = Fd{createTempBeside(target_, tempPath, temp)};
        if (out_.ok()) {
            tempPath_ = tempPath;
            tempMode_ = temp.st_mode & 07777;
            tempOwner_ = temp.st_uid;
            tempGroup_ = temp.st_gid;
            return;
        }
        if (existingMode_) {
            out_ = Fd{::open(target_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)};
            struct stat now {};
            if (out_.ok() && (::fstat(out_.get(), &now) != 0 || !S_ISREG(now.st_mode)))
                out_.reset();
        }
    }

    bool ok() const { return out_.ok(); }
    int fd() const { return out_.get(); }
    // The target itself is rewritten: it holds its old bytes until then.
    bool inPlace() const { return tempPath_.empty(); }

    // Makes the written content the target's. written is the content's
    // length, which cuts off the rest of a target rewritten in place. A new
    // file gets newFileMode when given; a replaced one keeps its permission
    // bits, and its owner and group as far as the user may set them. times,
    // when given, become the file's access and last-write times; on a file
    // rewritten in place only when the user may set them.
    bool commit(off_t written, std::optional<mode_t> newFileMode, const timespec* times = nullptr) {
        if (!out_.ok())
            return false;
        if (tempPath_.empty()) {
            if (::ftruncate(out_.get(), written) != 0)
                return false;
            if (times != nullptr)
                ::futimens(out_.get(), times);
            return ::fsync(out_.get()) == 0 && out_.reset();
        }
        if (existingMode_ && (existingOwner_ != tempOwner_ || existingGroup_ != tempGroup_) &&
            ::fchown(out_.get(), existingOwner_, existingGroup_) != 0) {
            // Someone else's file: it becomes ours, with its bits as they were.
        }
        const auto mode = existingMode_ ? existingMode_ : newFileMode;
        // The data and the length need syncing before the rename; the
        // attributes set here reach the disk with the rename, when the folder
        // is synced below.
        if ((mode && *mode != tempMode_ && ::fchmod(out_.get(), *mode) != 0) ||
            (times != nullptr && ::futimens(out_.get(), times) != 0) ||
            ::fdatasync(out_.get()) != 0 || ::rename(tempPath_.c_str(), target_.c_str()) != 0) {
            return false;
        }
        tempPath_.clear();
        out_.reset();
        syncFolderOf(target_);
        return true;
    }

private:
    std::string target_;
    std::string tempPath_;
    std::optional<mode_t> existingMode_;
    uid_t existingOwner_ = 0;
    gid_t existingGroup_ = 0;
    // What the temporary file was made with, so that only what differs is set.
    mode_t tempMode_ = 0;
    uid_t tempOwner_ = 0;
    gid_t tempGroup_ = 0;
    Fd out_{-1};
};

}  // namespace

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
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Opens a file to read it without blocking on a FIFO or a device: only a
// regular file is accepted. O_NONBLOCK does not change how a regular file is
// read, so it stays set.
int openRegularForReading(const std::string& path, struct stat& st) {
    Fd fd{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    if (!fd.ok() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    const int result = fd.get();
    fd.release();
    return result;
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
    return fileExists(path) && ::unlink(path.c_str()) == 0;
}

std::optional<std::int64_t> lastWriteStamp(const std::string& path) {
    struct stat st {};
    if (!statPath(path, st) || S_ISDIR(st.st_mode))
        return std::nullopt;
    return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
}

bool copyFile(const std::string& source, const std::string& target) {
    struct stat st {};
    Fd in{openRegularForReading(source, st)};
    if (!in.ok())
        return false;
    Replacement out{target};
    if (!out.ok())
        return false;
    const off_t written = copyContents(in.get(), out.fd(), st.st_size, !out.inPlace());
    const std::array<timespec, 2> times{st.st_atim, st.st_mtim};
    return written >= 0 && out.commit(written, st.st_mode & 07777, times.data());
}

namespace testing {

void setFirstCopyMethod(CopyMethod first) {
    gFirstCopyMethod = first;
}

CopyMethod lastCopyMethod() {
    return gLastCopyMethod;
}

}  // namespace testing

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
    struct stat st {};
    Fd in{openRegularForReading(path, st)};
    if (!in.ok())
        return std::nullopt;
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
    Fd in{openRegularForReading(path, st)};
    if (!in.ok() || chunk == 0)
        return false;
    std::vector<char> buffer(std::min<std::size_t>(chunk, static_cast<std::size_t>(st.st_size)) +
                             1);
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

bool writeFileAtomicFrom(const std::string& path,
                         const std::function<bool(const PieceWriter&)>& produce) {
    Replacement out{path};
    if (!out.ok())
        return false;
    off_t written = 0;
    const PieceWriter write = [&](std::string_view piece) {
        if (!writeAll(out.fd(), piece))
            return false;
        written += static_cast<off_t>(piece.size());
        return true;
    };
    return produce(write) && out.commit(written, std::nullopt);
}

bool writeFileAtomic(const std::string& path, std::string_view bytes) {
    Replacement out{path};
    // A new file keeps the bits it was made with: 0666 less the umask.
    return out.ok() && writeAll(out.fd(), bytes) &&
           out.commit(static_cast<off_t>(bytes.size()), std::nullopt);
}

bool writeFileIfChanged(const std::string& path, std::string_view bytes) {
    struct stat st {};
    Fd in{path.empty() ? -1 : openRegularForReading(path, st)};
    if (in.ok() && static_cast<size_t>(st.st_size) == bytes.size()) {
        std::array<char, 65536> buffer{};
        size_t at = 0;
        for (;;) {
            const ssize_t n = ::read(in.get(), buffer.data(), buffer.size());
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 || static_cast<size_t>(n) > bytes.size() - at ||
                bytes.compare(at, static_cast<size_t>(n),
                              std::string_view{buffer.data(), static_cast<size_t>(n)}) != 0)
                break;
            if (n == 0) {
                if (at == bytes.size())
                    return true;
                break;
            }
            at += static_cast<size_t>(n);
        }
    }
    in.reset();
    return writeFileAtomic(path, bytes);
}

size_t removeStaleTempFiles(const std::string& folder) {
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr)
        return 0;
    std::vector<std::string> candidates;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name.size() > kTempPrefix.size() + kTempSuffix.size() &&
            name.substr(0, kTempPrefix.size()) == kTempPrefix &&
            name.substr(name.size() - kTempSuffix.size()) == kTempSuffix) {
            candidates.emplace_back(name);
        }
    }
    ::closedir(dir);
    size_t removed = 0;
    for (const std::string& name : candidates) {
        const std::string path = (folder.empty() ? std::string{"."} : folder) + "/" + name;
        Fd fd{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC)};
        struct stat held {};
        struct stat named {};
        // The lock is free only when no writer has the file open. The name
        // must still be the file that was locked.
        if (fd.ok() && ::fstat(fd.get(), &held) == 0 && S_ISREG(held.st_mode) &&
            ::flock(fd.get(), LOCK_EX | LOCK_NB) == 0 && ::lstat(path.c_str(), &named) == 0 &&
            named.st_dev == held.st_dev && named.st_ino == held.st_ino &&
            ::unlink(path.c_str()) == 0) {
            ++removed;
        }
    }
    return removed;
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
