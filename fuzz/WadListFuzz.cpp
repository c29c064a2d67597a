// Reads any bytes as a WAD list file: no crash, and the entries read are
// written back and read again to the same entries.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "settings/WadListText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vesk::settings;
    const auto entries = parseWadList({reinterpret_cast<const char*>(data), size});
    const auto written = formatWadList(entries);
    if (parseWadList(written) != entries || formatWadList(parseWadList(written)) != written)
        std::abort();
    return 0;
}
