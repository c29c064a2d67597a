#pragma once

#include <optional>
#include <string>

namespace vesk::core {

// The filter of the shared file dialogs; its entries give the filter indexes
// 1 (MAP) to 6 (all files).
inline constexpr const char* kDialogFilter =
    "MAP Files|*.map|BAT Files|*.bat|EXE Files|*.exe|RAD Files|*.rad|WAD Files|*.wad|All Files|*.*";

enum class FileDialogKind { Open, Save };

// The windows and message boxes the core asks the user through.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    // Shows a file dialog with the given title, filter index and offered file
    // name; the chosen file's full path, or none when cancelled. The open kind
    // accepts only an existing file; the save kind asks no overwrite question.
    virtual std::optional<std::string> pickFile(FileDialogKind kind, const std::string& title,
                                                int filterIndex,
                                                const std::string& offeredName) = 0;
    // Shows the directory picker, starting in the current directory; the
    // chosen folder, or none when cancelled.
    virtual std::optional<std::string> pickDirectory() = 0;
    // Shows the stored-settings name window; the typed name when closed with OK.
    virtual std::optional<std::string> askSettingsName() = 0;
    // A plain box: caption "VESK", the text, OK, no icon.
    virtual void message(const std::string& text) = 0;
    // An OK/Cancel box with its own caption and no icon; true for OK.
    virtual bool confirm(const std::string& text, const std::string& caption) = 0;
};

class Clipboard {
public:
    virtual ~Clipboard() = default;
    virtual std::string text() const = 0;
    virtual void setText(const std::string& text) = 0;
};

// The auto-update timer. Setting the enabled state or the interval to the
// value it already has changes nothing; switching it on, or changing the
// interval while it runs, starts a full countdown anew.
class Timer {
public:
    virtual ~Timer() = default;
    virtual bool enabled() const = 0;
    virtual void setEnabled(bool on) = 0;
    virtual int interval() const = 0;
    virtual void setInterval(int milliseconds) = 0;
};

}  // namespace vesk::core
