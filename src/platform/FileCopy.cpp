#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <functional>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/Replacement.h"
#include "platform/UniqueFd.h"

// Copies a file by the fastest way the file systems allow: a clone, the
// kernel's copy, or plain reads and writes, keeping holes.
namespace vesk::platform::fs {

namespace {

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
        auto left = static_cast<size_t>(n);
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

}  // namespace

bool copyFile(const std::string& source, const std::string& target) {
    struct stat st {};
    UniqueFd in{openRegularForReading(source, st)};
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

}  // namespace vesk::platform::fs
