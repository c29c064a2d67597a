#pragma once

#include <QPlainTextEdit>

namespace vesk::app {

// A plain text area whose caret does not blink. Each blink repaints the
// caret's line, and Qt draws a line by walking all of its glyphs, so a
// blinking caret in a line of megabytes keeps a core busy while the window
// is idle. The caret stays shown while the area has the focus and hides
// when it loses it.
//
// A wrapping area wraps at word boundaries, but a word far longer than any
// line of the area would take Qt's word wrap a time that grows with the
// square of its length (minutes for a line of megabytes without a blank).
// While the area holds such a word, it wraps at any character instead, which
// costs the same as not wrapping, and its tool tip says so.
class TextArea : public QPlainTextEdit {
    Q_OBJECT
public:
    using QPlainTextEdit::QPlainTextEdit;
    ~TextArea() override;

    // The longest word that still wraps at word boundaries, in UTF-16 units.
    static constexpr qsizetype kLongestWrappedWord = 1000;
    // The tool tip of an area that wraps at any character.
    static QString anyCharacterWrapNote();

    // Replaces the whole text; the wrap follows the new text's longest word.
    void setAreaText(const QString& text);
    // Replaces the selection of cursor with text, as QTextCursor::insertText.
    void insertAreaText(QTextCursor& cursor, const QString& text);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    // Makes the area wrap at any character when text holds a long word; with
    // wholeText, makes it wrap at word boundaries again otherwise.
    void fitWrapTo(const QString& text, bool wholeText);

    // The application's flash time while the focus is here: the caret reads
    // it when the focus comes in, and the other widgets when it goes out.
    int savedFlashTime_ = -1;
};

}  // namespace vesk::app
