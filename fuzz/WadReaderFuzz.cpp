// Reads any bytes as a WAD3 file: no crash, no allocation beyond what the
// bytes can hold, and a directory read whole names as many lumps as the
// header claims.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "checks/WadReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vesk::checks;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const WadDirectory directory = parseWad(bytes);
    WadHeader header;
    const bool headerRead = parseWadHeader(bytes, size, header).empty();
    if (directory.error.empty()) {
        if (!headerRead || directory.names.size() != header.lumps ||
            header.directoryOffset + directory.names.size() * kWadEntrySize > size)
            std::abort();
        for (const auto& name : directory.names) {
            if (name.size() > 16)
                std::abort();
        }
    } else if (!directory.names.empty()) {
        std::abort();
    }
    return 0;
}
