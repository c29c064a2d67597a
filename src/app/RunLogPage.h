#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "console/Output.h"
#include "history/LogFile.h"
#include "history/Repository.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace vesk::app {

// The History window's Log tab: a run's log as the console showed it, at
// first only its last part, with the buttons that show the whole log or
// open it in the editor. The reading happens on the history's thread (the
// static functions), the showing on the window's.
class RunLogPage : public QWidget {
public:
    // How much of a log the page shows at first: its last part.
    static constexpr std::int64_t kLogTail = 512 * 1024;
    // The longest log "Show the whole log" shows; a longer one opens in the
    // editor.
    static constexpr std::int64_t kWholeLogCap = 32 * 1024 * 1024;

    // What the page shows of a log.
    struct Part {
        bool gone = false;  // the run or its log file is gone
        std::vector<std::pair<std::string, console::LineKind>> lines;
        history::LogText read;   // what reading found (its text is in lines)
        std::int64_t bytes = 0;  // the whole log's length
    };

    // Reads the log of run id: its last part, or all of it up to
    // kWholeLogCap when whole.
    static Part read(history::Repository& repository, std::int64_t id, bool whole);
    // Unpacks the log of run id into folder for the editor; its path.
    // Throws platform::Error when the log is gone or cannot be written.
    static std::string unpack(history::Repository& repository, std::int64_t id,
                              const std::string& folder);

    RunLogPage(std::function<void()> showWhole, std::function<void()> openInEditor,
               QWidget* parent = nullptr);

    // Empties the page; its buttons wait for a log.
    void clear();
    // Says the log is on its way.
    void showReading();
    // canOpen: the window can open a log in the editor.
    void showPart(const Part& part, bool canOpen);

private:
    QPlainTextEdit* log_;
    QLabel* status_;
    QPushButton* showWhole_;
    QPushButton* openLog_;
};

}  // namespace vesk::app
