#include "app/OutputView.h"

#include <QFontDatabase>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <algorithm>

#include "app/LineColours.h"

namespace vesk::app {

namespace {

// The lines the view shows while output comes faster than it can take it
// in: a screenful and more, the rest comes back when the output calms down.
constexpr std::size_t kLiveLines = 200;

}  // namespace

OutputView::OutputView(QWidget* parent) : QPlainTextEdit(parent) {
    setAccessibleName("Output");
    setReadOnly(true);
    setUndoRedoEnabled(false);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setMaximumBlockCount(static_cast<int>(kViewLines) + 1);
    recent_.resize(kViewLines);
}

void OutputView::reset() {
    clear();
    currentShown_ = false;
    viewFirst_ = 0;
    viewLast_ = 0;
}

void OutputView::keep(std::size_t number, std::string_view text, console::LineKind kind) {
    // Lines stay bytes until the view takes them: in a flood most of them
    // scroll by unseen, and only the last ones are ever turned into text.
    Recent& slot = recent_[number % kViewLines];
    slot.text.assign(text);
    slot.kind = kind;
}

void OutputView::update(std::size_t ended, const std::string& current, bool whole) {
    QScrollBar* bar = verticalScrollBar();
    const bool atEnd = bar->value() >= bar->maximum() - 2;
    const std::size_t kept = std::min(ended, kViewLines);  // the lines recent_ holds
    std::size_t from = viewLast_;
    bool rebuild = false;
    if (ended - viewLast_ > kLiveLines && !whole) {
        // A flood: the view shows only its newest lines until it calms down.
        from = ended - kLiveLines;
        rebuild = true;
    } else if (whole || ended == viewLast_) {
        // Fewer lines in the view than are kept (a flood cut it short): once
        // no new line comes, or the run is over, all the kept ones go back in.
        rebuild = viewFirst_ > ended - kept || viewLast_ < ended - kept;
        if (rebuild)
            from = ended - kept;
    }
    if (rebuild) {
        clear();
        currentShown_ = false;
        viewFirst_ = from;
    }
    // Nothing new to show: a line written on past what the view keeps of it
    // looks the same, and drawing it again would cost as much as the line.
    if (!rebuild && from == ended && currentShown_ && current == shownCurrent_)
        return;
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    cursor.movePosition(QTextCursor::End);
    // The line being written is the last block; it is drawn anew.
    if (currentShown_) {
        cursor.movePosition(QTextCursor::StartOfBlock, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    // Runs of lines of one kind go in at once.
    QByteArray run;
    console::LineKind runKind = console::LineKind::Plain;
    const auto insertRun = [&] {
        if (run.isEmpty())
            return;
        QTextCharFormat format;
        if (runKind != console::LineKind::Plain)
            format.setForeground(lineColour(runKind));
        cursor.insertText(QString::fromUtf8(run), format);
        run.clear();
    };
    for (std::size_t n = from; n < ended; ++n) {
        const Recent& line = recent_[n % kViewLines];
        if (line.kind != runKind) {
            insertRun();
            runKind = line.kind;
        }
        run.append(line.text.data(), static_cast<qsizetype>(line.text.size()));
        run.append('\n');
    }
    insertRun();
    cursor.insertText(QString::fromStdString(current), QTextCharFormat());
    shownCurrent_ = current;
    currentShown_ = true;
    cursor.endEditBlock();
    viewLast_ = ended;
    // The view holds the last lines; the last block is the line being written.
    const auto held = static_cast<std::size_t>(document()->blockCount()) - 1;
    viewFirst_ = ended > held ? ended - held : 0;
    if (atEnd)
        bar->setValue(bar->maximum());
}

bool OutputView::showLine(std::size_t line) {
    const bool held = line >= viewFirst_;
    const QTextBlock block =
        document()->findBlockByNumber(line > viewFirst_ ? static_cast<int>(line - viewFirst_) : 0);
    if (!block.isValid())
        return false;
    setTextCursor(QTextCursor(block));
    // The line goes to the top of the view.
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    ensureCursorVisible();
    return held;
}

}  // namespace vesk::app
