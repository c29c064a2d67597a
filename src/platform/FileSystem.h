#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct stat;

// Our stand-in for the operating system's file functions. Paths are native
// 8-bit texts, kept as they are. Nothing here throws: each function says
// whether it worked, and callers decide what the user is told.
namespace vesk::platform::fs {

// True when path names an existing file that is not a folder.
bool fileExists(const std::string& path);
// True when path names an existing folder.
bool dirExists(const std::string& path);
// The absolute path with every link and "." or ".." resolved; empty when
// path does not exist or cannot be resolved.
std::string resolvedPath(const std::string& path);
// Creates one folder level; false when it could not be made.
bool createDirectory(const std::string& path);
// Removes a folder only when it is empty.
bool removeDirectory(const std::string& path);
bool deleteFile(const std::string& path);

// The last-write stamp of a file at full resolution (nanoseconds since the
// epoch); none for a missing file or a folder.
std::optional<std::int64_t> lastWriteStamp(const std::string& path);

// Copies source over target, replacing it, as writeFileAtomic writes. The
// source must be a regular file; it is read only as far as the size it had
// when it was opened. The last-write stamp follows the source, and so do the
// permission bits of a new target; a replaced target keeps its own.
//
// The kernel does the copy where it can: the file system shares the blocks
// (a clone), or copies them itself; otherwise plain reads and writes with a
// large buffer. Holes of a sparse source stay holes in the copy.
bool copyFile(const std::string& source, const std::string& target);

// How copyFile copied, for tests: each way is tried in this order.
enum class CopyMethod { Clone, Kernel, Plain };
namespace testing {
// The methods after `first` are still tried; those before it are not. Kept
// until the next call.
void setFirstCopyMethod(CopyMethod first);
// The method that copied the content of the last successful copyFile.
CopyMethod lastCopyMethod();
}  // namespace testing

// The file stem + extension whatever the letter case of the extension, since
// file names tell case apart here: the spelling given first, then the one in
// small letters, the one in capitals and every other mix. None when no
// spelling names an existing file. Probes names; never lists the folder.
std::optional<std::string> findFileAnyExtensionCase(const std::string& stem,
                                                    std::string_view extension);

// Reads a whole regular file; none when it cannot be opened or read, and at
// once for a FIFO, a device or a folder. A file that grows well beyond the
// size it had when it was opened is refused rather than read without end.
std::optional<std::string> readFile(const std::string& path);

// Reads a regular file piece by piece, each of at most chunk bytes, handing
// each to take, as far as the size the file had when it was opened; so the
// memory used stays that of one piece, whatever the file's size. False when
// the file cannot be opened or read (at once for a FIFO, a device or a
// folder), or when take returns false.
bool readFileInChunks(const std::string& path, std::size_t chunk,
                      const std::function<bool(std::string_view)>& take);

// Writes a piece of a file; false when it could not be written.
using PieceWriter = std::function<bool(std::string_view)>;

// writeFileAtomic for content made piece by piece: produce writes each piece
// through the writer it is given. The file gets the content only when produce
// and every write succeed; otherwise it stays as it was.
bool writeFileAtomicFrom(const std::string& path,
                         const std::function<bool(const PieceWriter&)>& produce);

// Up to count bytes of a file from offset, without blocking on a FIFO or a
// device: fewer when the file is shorter, none when it cannot be read. For a
// look at a program's first bytes.
std::string bytesAt(const std::string& path, off_t offset, size_t count);

// The folder part of a path, without its last "/": "." for a bare name, "/"
// for a file at the root.
std::string folderOf(const std::string& path);

// Opens a regular file for reading without ever blocking: a FIFO, a device or
// a folder is refused at once. The descriptor (close-on-exec) and its stat,
// or -1. Every reader of a file that a user names opens it through this.
int openRegularForReading(const std::string& path, struct stat& st);

// Writes a whole file atomically: a temporary file in the target's folder,
// synced, then renamed over the target, and the folder synced. A symbolic link
// is written through: its final target gets the content and the link stays.
// An existing target that is not a regular file, or that may not be written,
// is left alone and the write fails. A replaced file keeps its permission
// bits. When the folder takes no new file but the target may be written, the
// target is rewritten in place. A failure otherwise leaves the target as it
// was.
bool writeFileAtomic(const std::string& path, std::string_view bytes);

// writeFileAtomic, except that a file (or the final target of a link) that
// holds exactly these bytes already is left alone: nothing is written or
// synced, and its inode and stamps stay. The sizes are compared first, the
// bytes only when the sizes match. True when the file holds the bytes after.
bool writeFileIfChanged(const std::string& path, std::string_view bytes);

// Removes the temporary files that writeFileAtomic and copyFile left in a
// folder when their writer died: those that no live writer holds. Returns how
// many were removed.
std::size_t removeStaleTempFiles(const std::string& folder);

// Names (without folder) of the ordinary, non-hidden files of a folder whose
// names match a mask such as "*.stg" (letter case ignored, as on Windows),
// sorted without regard to letter case.
std::vector<std::string> listFiles(const std::string& folder, std::string_view mask);

// Matches a name against a mask of '*' and '?' wildcards, ignoring the case of
// the letters a to z.
bool matchesMask(std::string_view name, std::string_view mask);

// Writes every byte to fd, going on after interruptions and short writes.
// False when a write fails (errno tells why).
bool writeAll(int fd, std::string_view bytes);

std::string currentDirectory();
bool setCurrentDirectory(const std::string& path);

// The full path of the running executable.
std::string executablePath();

}  // namespace vesk::platform::fs
