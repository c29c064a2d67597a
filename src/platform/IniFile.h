#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "platform/IniDocument.h"

namespace vesk::platform {

// One INI file on disk. The file is read once, at the first use, into an
// index. With Writes::Immediate each write that changes a value replaces the
// file atomically at once, so a later reader sees it; with Writes::Deferred
// the writes collect and flush() writes the file once. A write that changes
// nothing leaves the file alone.
class IniFile {
public:
    enum class Writes { Immediate, Deferred };

    explicit IniFile(std::string path, Writes writes = Writes::Immediate)
        : path_(std::move(path)), writes_(writes) {}
    IniFile(IniFile&&) = default;
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;
    IniFile& operator=(IniFile&&) = delete;
    // Writes what is still pending, as far as it can; flush() reports failure.
    ~IniFile();

    const std::string& path() const { return path_; }

    // The default when the file, the section or the key is missing.
    std::string readString(std::string_view section, std::string_view key,
                           std::string_view fallback);
    // The default also when the value is no integer.
    int readInteger(std::string_view section, std::string_view key, int fallback);
    // readInteger with 1 or 0 as the default; true for anything but 0.
    bool readBool(std::string_view section, std::string_view key, bool fallback);

    // Each throws Error "Unable to write to %s" when the file exists but
    // cannot be read (its content would be lost), and, with immediate
    // writes, when the file cannot be written.
    void writeString(std::string_view section, std::string_view key, std::string_view value);
    void writeInteger(std::string_view section, std::string_view key, int value);
    void writeBool(std::string_view section, std::string_view key, bool value);

    // Writes the pending writes in one atomic replacement of the file; throws
    // Error "Unable to write to %s" when that fails, and keeps them pending.
    void flush();

private:
    // Written: the file holds written_, not yet indexed again.
    enum class State { Unread, Missing, Read, Unreadable, Written };
    void load();
    void written(std::string text);

    std::string path_;
    Writes writes_;
    ini::Document doc_;
    std::string written_;
    State state_ = State::Unread;
};

}  // namespace vesk::platform
