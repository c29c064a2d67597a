#include "app/TextArea.h"

#include <QGuiApplication>
#include <QMimeData>
#include <QStyleHints>
#include <QTextCursor>

namespace vesk::app {

namespace {

// True when text holds a run of more than limit units without a blank or a
// line break, where word wrap could break a line.
bool hasWordLongerThan(const QString& text, qsizetype limit) {
    qsizetype run = 0;
    for (const QChar c : text) {
        if (c.isSpace()) {
            run = 0;
        } else if (++run > limit) {
            return true;
        }
    }
    return false;
}

}  // namespace

// Destroyed with the focus, the area gives the flash time back.
TextArea::~TextArea() {
    if (savedFlashTime_ >= 0)
        QGuiApplication::styleHints()->setCursorFlashTime(savedFlashTime_);
}

QString TextArea::anyCharacterWrapNote() {
    return QStringLiteral(
        "A word here is too long to wrap at word boundaries: "
        "lines wrap at any character.");
}

void TextArea::setAreaText(const QString& text) {
    fitWrapTo(text, true);
    setPlainText(text);
}

void TextArea::insertAreaText(QTextCursor& cursor, const QString& text) {
    // The words around the selection may grow too, by less than the limit
    // on each side, which still wraps in good time.
    fitWrapTo(text, false);
    cursor.insertText(text);
}

void TextArea::insertFromMimeData(const QMimeData* source) {
    if (source != nullptr && source->hasText())
        fitWrapTo(source->text(), false);
    QPlainTextEdit::insertFromMimeData(source);
}

void TextArea::fitWrapTo(const QString& text, bool wholeText) {
    if (lineWrapMode() == NoWrap)
        return;
    // Set before the text goes in: the document lays the text out as it
    // takes it.
    if (hasWordLongerThan(text, kLongestWrappedWord)) {
        setWordWrapMode(QTextOption::WrapAnywhere);
        setToolTip(anyCharacterWrapNote());
    } else if (wholeText && wordWrapMode() == QTextOption::WrapAnywhere) {
        setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        setToolTip({});
    }
}

void TextArea::focusInEvent(QFocusEvent* event) {
    QStyleHints* hints = QGuiApplication::styleHints();
    if (savedFlashTime_ < 0)
        savedFlashTime_ = hints->cursorFlashTime();
    // A flash time of 0 shows the caret without a blink timer.
    hints->setCursorFlashTime(0);
    QPlainTextEdit::focusInEvent(event);
}

void TextArea::focusOutEvent(QFocusEvent* event) {
    QPlainTextEdit::focusOutEvent(event);
    if (savedFlashTime_ >= 0) {
        QGuiApplication::styleHints()->setCursorFlashTime(savedFlashTime_);
        savedFlashTime_ = -1;
    }
}

}  // namespace vesk::app
