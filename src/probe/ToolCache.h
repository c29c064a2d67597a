#pragma once

#include <string>
#include <vector>

#include "probe/ToolProbe.h"

// What the probes found, kept per program in a file of ours so that a
// program is probed once for as long as it stays the same file.
namespace vesk::probe {

// The cache file's name in the program folder.
inline constexpr const char* kCacheFileName = "vesk-tools.ini";

class CapabilityCache {
public:
    // The entries of the file; a missing or unreadable file, or an entry that
    // does not read back whole, adds nothing.
    void load(const std::string& file);
    // Writes every entry, replacing the file atomically; false when that fails.
    bool save(const std::string& file) const;

    // The entry of exactly that key; nullptr when the program is unknown or
    // has changed since.
    const Capabilities* find(const ProgramKey& key) const;
    // Keeps caps, replacing any entry of the same path.
    void store(Capabilities caps);

    const std::vector<Capabilities>& entries() const { return entries_; }

private:
    std::vector<Capabilities> entries_;
};

}  // namespace vesk::probe
