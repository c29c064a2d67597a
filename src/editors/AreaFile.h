#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Reading and writing the editors' files. Failures are thrown as
// platform::Error with the text the user is shown.
namespace vesk::editors {

// The most bytes a text area holds. Far beyond any batch or lights file, and
// low enough that the areas stay responsive and a stray huge file is refused
// before it is read into memory.
inline constexpr std::size_t kMemoCapacity = 16 * 1024 * 1024;

using TextFromBytes = std::string (*)(std::string bytes);

// Reads a whole file and converts it into an area's text. Throws "Cannot open
// file %s" when it cannot be read or is no regular file (a FIFO, a device, a
// folder), and "Text exceeds memo capacity" when the
// file or the text is larger than the capacity.
std::string readAreaFile(const std::string& path, TextFromBytes convert,
                         std::size_t capacity = kMemoCapacity);

// Writes the bytes as the whole file, atomically, replacing the file of that
// name (through a link, to its target); throws "Cannot create file %s" when
// that fails, and when the file is no regular file or may not be written.
void writeAreaFile(const std::string& path, std::string_view bytes);

}  // namespace vesk::editors
