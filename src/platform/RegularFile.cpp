/*
 * Reads a regular file through one descriptor, either onward from its current position or at a
 * given offset with pread(), which leaves that position alone, so both kinds of read can be mixed.
 */
#include "platform/RegularFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/FileSystem.h"

namespace vesk::platform {

RegularFile::RegularFile(const std::string& path) {
    struct stat st {};
    fd_ = path.empty() ? -1 : fs::openRegularForReading(path, st);
    if (fd_ >= 0)
        size_ = static_cast<std::uint64_t>(st.st_size);
}

RegularFile::~RegularFile() {
    if (fd_ >= 0)
        ::close(fd_);
}

std::ptrdiff_t RegularFile::read(char* buffer, std::size_t count) const {
    if (fd_ < 0)
        return -1;
    for (;;) {
        const ssize_t n = ::read(fd_, buffer, count);
        if (n >= 0 || errno != EINTR)
            return n;
    }
}

bool RegularFile::readAt(std::uint64_t offset, std::string& bytes, std::size_t count) const {
    bytes.assign(count, '\0');
    std::size_t got = 0;
    while (fd_ >= 0 && got < count) {
        // pread() may give fewer bytes than asked, so each pass goes on at offset + got.
        const ssize_t n =
            ::pread(fd_, bytes.data() + got, count - got, static_cast<off_t>(offset + got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    // Cuts off the unused filler: 10 bytes asked at offset 90 of a 96-byte file leave 6.
    bytes.resize(got);
    return fd_ >= 0;
}

}  // namespace vesk::platform
