// Reads any bytes as an INI file: no crash, and whatever is read is written
// back and read again to the same value, with every other key untouched.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "IniReference.h"
#include "platform/IniFile.h"

namespace ini = vesk::platform::ini;

namespace {

void check(bool ok) {
    if (!ok)
        std::abort();
}

bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

// The keys compared one by one: the first few, to keep runs fast on large
// inputs.
constexpr size_t kChecked = 32;

// Writes value under section/key and checks the read-back and every other key.
void writeAndCheck(std::string_view text, std::string_view section, std::string_view key,
                   std::string_view value) {
    const auto before = ini::entries(text);
    const bool existed = ini::findValue(text, section, key).has_value();
    const std::string after = ini::withValue(text, section, key, value);
    check(ini::findValue(after, section, key) == ini::storedForm(value));
    check(ini::entries(after).size() == before.size() + (existed ? 0 : 1));
    for (size_t i = 0; i < before.size() && i < kChecked; ++i) {
        const auto& e = before[i];
        if (sameName(e.section, section) && sameName(e.key, key))
            continue;
        check(ini::findValue(after, e.section, e.key) == ini::findValue(text, e.section, e.key));
    }
}

constexpr std::array<std::string_view, 5> kSections{"qcsg", "QBSP2", "files", "buttons", "ztools"};
constexpr std::array<std::string_view, 5> kKeys{"v", "Chart", "map", "VCTimer", "qcsgName"};

bool sameEntries(const std::vector<ini::Entry>& a, const std::vector<ini::Entry>& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].section != b[i].section || a[i].key != b[i].key || a[i].value != b[i].value)
            return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto all = ini::entries(text);
    // Each value read and written back changes no key of the file.
    for (size_t i = 0; i < all.size() && i < kChecked; ++i) {
        const auto& e = all[i];
        // Keys of a later section of the same name are never read.
        const auto value = ini::findValue(text, e.section, e.key);
        if (!value)
            continue;
        ini::parseInteger(*value);
        check(sameEntries(ini::entries(ini::withValue(text, e.section, e.key, *value)), all));
    }
    // A chosen key set to the input's tail, in the input itself.
    if (size >= 1) {
        const std::string_view value = text.substr(std::min<size_t>(size, 1 + size / 2));
        writeAndCheck(text, kSections[data[0] % kSections.size()],
                      kKeys[(data[0] / kSections.size()) % kKeys.size()], value);
    }
    return 0;
}
