#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <random>
#include <utility>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/Replacement.h"
#include "platform/UniqueFd.h"

// Files written whole or not at all: a locked temporary file beside the
// target, renamed over it once complete.
namespace vesk::platform::fs {

namespace {

// Every temporary file we make is named kTempPrefix, sixteen hex digits and
// kTempSuffix: hidden, and told apart from anything a user names.
constexpr std::string_view kTempPrefix = ".vesk-";
constexpr std::string_view kTempSuffix = ".tmp";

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
        if (next.front() == '/')
            path = std::move(next);
        else
            path = folderOf(path).append("/").append(next);
    }
    return std::nullopt;
}

void syncFolderOf(const std::string& path) {
    UniqueFd folder{::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    // The new content is in place already; a file system that cannot sync a
    // folder is no reason to report the write as failed.
    if (folder.ok())
        ::fsync(folder.get());
}

}  // namespace

Replacement::~Replacement() {
    if (!tempPath_.empty()) {
        ::unlink(tempPath_.c_str());
    }
}

Replacement::Replacement(const std::string& path) {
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
    out_ = UniqueFd{createTempBeside(target_, tempPath, temp)};
    if (out_.ok()) {
        tempPath_ = tempPath;
        tempMode_ = temp.st_mode & 07777;
        tempOwner_ = temp.st_uid;
        tempGroup_ = temp.st_gid;
        return;
    }
    if (existingMode_) {
        out_ = UniqueFd{::open(target_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)};
        struct stat now {};
        if (out_.ok() && (::fstat(out_.get(), &now) != 0 || !S_ISREG(now.st_mode)))
            out_.reset();
    }
}

bool Replacement::commit(off_t written, std::optional<mode_t> newFileMode, const timespec* times) {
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
        (times != nullptr && ::futimens(out_.get(), times) != 0) || ::fdatasync(out_.get()) != 0 ||
        ::rename(tempPath_.c_str(), target_.c_str()) != 0) {
        return false;
    }
    tempPath_.clear();
    out_.reset();
    syncFolderOf(target_);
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
    UniqueFd in{path.empty() ? -1 : openRegularForReading(path, st)};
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
        UniqueFd fd{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC)};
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

}  // namespace vesk::platform::fs
