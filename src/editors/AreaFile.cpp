/*
 * Moves whole files between disk and a text area, turning each failed step into a thrown
 * platform::Error.
 */
#include "editors/AreaFile.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/Error.h"
#include "platform/FileSystem.h"

namespace vesk::editors {

namespace {

platform::Error capacityError() {
    return platform::Error{"Text exceeds memo capacity"};
}

}  // namespace

std::string readAreaFile(const std::string& path, TextFromBytes convert, std::size_t capacity) {
    // Look at the size first so that a huge file is refused without reading it.
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    // A failed size query is not reported here; the read below then decides whether the file can
    // be opened.
    if (!error && size > capacity)
        throw capacityError();
    auto bytes = platform::fs::readFile(path);
    if (!bytes)
        throw platform::Error::format("Cannot open file %s", path);
    std::string text = convert(std::move(*bytes));
    // Conversion can lengthen the text, since a lone LF becomes CR LF, so the limit is checked
    // again.
    if (text.size() > capacity)
        throw capacityError();
    return text;
}

void writeAreaFile(const std::string& path, std::string_view bytes) {
    if (!platform::fs::writeFileAtomic(path, bytes))
        throw platform::Error::format("Cannot create file %s", path);
}

}  // namespace vesk::editors
