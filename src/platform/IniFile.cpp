#include "platform/IniFile.h"

#include "platform/Error.h"
#include "platform/FileSystem.h"

namespace vesk::platform {

IniFile::~IniFile() {
    try {
        if (state_ != State::Unreadable && doc_.changed())
            flush();
    } catch (const Error&) {
        // Reported by flush() to those who call it.
    }
}

void IniFile::load() {
    if (state_ == State::Written) {
        doc_ = ini::Document{std::move(written_)};
        written_.clear();
        state_ = State::Read;
    }
    if (state_ != State::Unread)
        return;
    if (!fs::fileExists(path_)) {
        state_ = State::Missing;
        return;
    }
    auto bytes = fs::readFile(path_);
    state_ = bytes ? State::Read : State::Unreadable;
    if (bytes)
        doc_ = ini::Document{std::move(*bytes)};
}

std::string IniFile::readString(std::string_view section, std::string_view key,
                                std::string_view fallback) {
    load();
    if (state_ == State::Unreadable)
        return std::string{fallback};
    auto value = doc_.find(section, key);
    return value ? std::move(*value) : std::string{fallback};
}

int IniFile::readInteger(std::string_view section, std::string_view key, int fallback) {
    return ini::parseInteger(readString(section, key, "")).value_or(fallback);
}

bool IniFile::readBool(std::string_view section, std::string_view key, bool fallback) {
    return readInteger(section, key, fallback ? 1 : 0) != 0;
}

void IniFile::writeString(std::string_view section, std::string_view key, std::string_view value) {
    load();
    if (state_ == State::Unreadable)
        throw Error::format("Unable to write to %s", path_);
    if (writes_ == Writes::Deferred) {
        doc_.set(section, key, value);
        return;
    }
    // At once: the index takes the write only once the file has it.
    ini::Document next = doc_;
    if (!next.set(section, key, value))
        return;
    std::string text = next.text();
    if (!fs::writeFileAtomic(path_, text))
        throw Error::format("Unable to write to %s", path_);
    written(std::move(text));
}

void IniFile::written(std::string text) {
    // Indexed again only when it is used again.
    written_ = std::move(text);
    doc_ = ini::Document{};
    state_ = State::Written;
}

void IniFile::writeInteger(std::string_view section, std::string_view key, int value) {
    writeString(section, key, std::to_string(value));
}

void IniFile::writeBool(std::string_view section, std::string_view key, bool value) {
    writeString(section, key, value ? "1" : "0");
}

void IniFile::flush() {
    if (state_ == State::Written || !doc_.changed())
        return;
    std::string text = doc_.text();
    // Writes that end where the file began (a value set and set back, a
    // value spelt differently) leave the file, its inode and stamps alone.
    if (!fs::writeFileIfChanged(path_, text))
        throw Error::format("Unable to write to %s", path_);
    written(std::move(text));
}

}  // namespace vesk::platform
