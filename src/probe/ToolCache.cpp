/*
 * Holds probe results in a flat list and carries them to and from ini text. load() reads the
 * sections Program1, Program2 and so on, and passes the entries that read back whole to store(),
 * which keeps one entry per path; save() writes the list back under the same names. find()
 * compares the whole key while store() compares the path alone, so a changed program is not found
 * until its new result replaces the old one.
 */
#include "probe/ToolCache.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <utility>

#include "platform/FileSystem.h"
#include "platform/IniFile.h"

namespace vesk::probe {

namespace {

// Used for both writing and reading: a usage absent here would be saved without its word, and
// readEntry() would then drop the entry. Changing a word makes entries saved with the old one
// unreadable.
constexpr std::array<std::pair<Usage, std::string_view>, 5> kUsages{{
    {Usage::Read, "read"},
    {Usage::Missing, "missing"},
    {Usage::TimedOut, "timeout"},
    {Usage::Crashed, "crash"},
    {Usage::NotStarted, "not started"},
}};

// The words are ini keys, each holding the list of options with that verdict.
constexpr std::array<std::pair<Verdict, std::string_view>, 4> kVerdicts{{
    {Verdict::Listed, "Listed"},
    {Verdict::Accepted, "Accepted"},
    {Verdict::Rejected, "Rejected"},
    {Verdict::Undecided, "Undecided"},
}};

std::string sectionName(size_t index) {
    return "Program" + std::to_string(index + 1);
}

// The whole text must be one number: "12a", an empty text or a value beyond 64 bits gives nothing.
std::optional<std::int64_t> parseNumber(const std::optional<std::string>& text) {
    if (!text || text->empty())
        return std::nullopt;
    std::int64_t value = 0;
    const char* end = text->data() + text->size();
    const auto [ptr, ec] = std::from_chars(text->data(), end, value);
    if (ec != std::errc{} || ptr != end)
        return std::nullopt;
    return value;
}

// Runs of blanks yield no empty words: " a  b" gives "a" and "b".
std::vector<std::string> words(std::string_view text) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < text.size()) {
        const size_t start = text.find_first_not_of(' ', i);
        if (start == std::string_view::npos)
            break;
        size_t end = text.find(' ', start);
        if (end == std::string_view::npos)
            end = text.size();
        out.emplace_back(text.substr(start, end - start));
        i = end;
    }
    return out;
}

std::optional<Capabilities> readEntry(const platform::ini::Document& doc,
                                      const std::string& section) {
    const auto path = doc.find(section, "Path");
    const auto size = parseNumber(doc.find(section, "Size"));
    const auto stamp = parseNumber(doc.find(section, "Stamp"));
    const auto usage = doc.find(section, "Usage");
    if (!path || path->empty() || !size || !stamp || !usage)
        return std::nullopt;
    Capabilities caps;
    // An entry written before the inode and change time were kept reads
    // with neither: no program has that key, so it is probed again.
    caps.key = {*path, *size, *stamp, parseNumber(doc.find(section, "Inode")).value_or(0),
                parseNumber(doc.find(section, "Change")).value_or(0)};
    const auto* const known = std::find_if(kUsages.begin(), kUsages.end(),
                                           [&](const auto& u) { return u.second == *usage; });
    if (known == kUsages.end())
        return std::nullopt;
    caps.usage = known->first;
    caps.detail = doc.find(section, "Detail").value_or("");
    // A name found under several verdicts ends up with the one latest in kVerdicts.
    for (const auto& [verdict, key] : kVerdicts) {
        for (const std::string& name : words(doc.find(section, key).value_or("")))
            caps.options[name] = verdict;
    }
    return caps;
}

}  // namespace

void CapabilityCache::load(const std::string& file) {
    const std::optional<std::string> text = platform::fs::readFile(file);
    if (!text)
        return;
    const platform::ini::Document doc{*text};
    for (size_t i = 0;; ++i) {
        const std::string section = sectionName(i);
        // The first number without a Path ends the reading, so the sections must be numbered
        // without gaps.
        if (!doc.find(section, "Path"))
            break;
        // An entry that has a Path but is otherwise unusable is skipped alone; those after it are
        // still read.
        if (std::optional<Capabilities> caps = readEntry(doc, section))
            store(std::move(*caps));
    }
}

bool CapabilityCache::save(const std::string& file) const {
    platform::ini::Document doc;
    // Sections are numbered by list position, so entries skipped while loading leave no gap that
    // would stop the next load().
    for (size_t i = 0; i < entries_.size(); ++i) {
        const Capabilities& caps = entries_[i];
        const std::string section = sectionName(i);
        doc.set(section, "Path", caps.key.path);
        doc.set(section, "Size", std::to_string(caps.key.size));
        doc.set(section, "Stamp", std::to_string(caps.key.stamp));
        doc.set(section, "Inode", std::to_string(caps.key.inode));
        doc.set(section, "Change", std::to_string(caps.key.change));
        for (const auto& [usage, word] : kUsages) {
            if (usage == caps.usage)
                doc.set(section, "Usage", word);
        }
        if (!caps.detail.empty())
            doc.set(section, "Detail", caps.detail);
        for (const auto& [verdict, key] : kVerdicts) {
            std::string names;
            // words() splits this list at blanks, so an option name must not contain one.
            for (const auto& [name, v] : caps.options) {
                if (v == verdict)
                    names.append(names.empty() ? "" : " ").append(name);
            }
            if (!names.empty())
                doc.set(section, key, names);
        }
    }
    return platform::fs::writeFileAtomic(file, doc.text());
}

// The pointer leads into entries_ and holds only until the next store() or load(), which may
// overwrite or move the entry.
const Capabilities* CapabilityCache::find(const ProgramKey& key) const {
    const auto it = std::find_if(entries_.begin(), entries_.end(),
                                 [&](const Capabilities& c) { return c.key == key; });
    return it == entries_.end() ? nullptr : &*it;
}

// Replacing in place keeps the entry's position, and so its section number in the file.
void CapabilityCache::store(Capabilities caps) {
    const auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Capabilities& c) {
        return c.key.path == caps.key.path;
    });
    if (it != entries_.end())
        *it = std::move(caps);
    else
        entries_.push_back(std::move(caps));
}

}  // namespace vesk::probe
