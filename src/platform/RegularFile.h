#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// A regular file open for reading, closed when it goes. Opening never blocks:
// a FIFO, a device or a folder is refused at once, as by
// fs::openRegularForReading().
namespace vesk::platform {

class RegularFile {
public:
    explicit RegularFile(const std::string& path);
    ~RegularFile();
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;
    RegularFile(RegularFile&&) = delete;
    RegularFile& operator=(RegularFile&&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    // The size the file had when it was opened.
    std::uint64_t size() const { return size_; }

    // Reads on from where the last read ended: the bytes read, 0 at the end
    // of the file, -1 on an error.
    std::ptrdiff_t read(char* buffer, std::size_t count) const;
    // Reads count bytes from offset, or fewer at the end; false on an error.
    bool readAt(std::uint64_t offset, std::string& bytes, std::size_t count) const;

private:
    int fd_ = -1;
    std::uint64_t size_ = 0;
};

}  // namespace vesk::platform
