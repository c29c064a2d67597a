#pragma once

#include <QPlainTextEdit>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "console/Output.h"

namespace vesk::app {

// The console's Output view: the last lines of a run, in the colours of
// their kinds, and the line being written. It keeps the last lines as bytes
// (a ring indexed by line number) and turns into text only those it shows:
// in a flood of output it shows only the newest lines, and the rest it keeps
// come back in once the output calms down. The log keeps every line.
class OutputView : public QPlainTextEdit {
public:
    // The lines the view holds: the last ones of the run.
    static constexpr std::size_t kViewLines = 2000;

    explicit OutputView(QWidget* parent = nullptr);

    // Forgets every line, for a new run.
    void reset();
    // Keeps an ended line; number counts the run's lines from 0.
    void keep(std::size_t number, std::string_view text, console::LineKind kind);
    // Brings the view up to ended lines and the line being written; whole:
    // with every line it keeps, flood or not.
    void update(std::size_t ended, const std::string& current, bool whole = false);
    // Scrolls line to the top of the view. False when it has scrolled out of
    // what the view holds (the view then shows its first line).
    bool showLine(std::size_t line);

private:
    struct Recent {
        std::string text;
        console::LineKind kind = console::LineKind::Plain;
    };
    std::vector<Recent> recent_;
    bool currentShown_ = false;
    std::string shownCurrent_;  // the line being written, as the view shows it
    std::size_t viewLast_ = 0;
    std::size_t viewFirst_ = 0;  // the output line the view's first block shows
};

}  // namespace vesk::app
