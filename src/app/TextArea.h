#pragma once

#include <QPlainTextEdit>

namespace vesk::app {

// A plain text area whose caret does not blink. Each blink repaints the
// caret's line, and Qt draws a line by walking all of its glyphs, so a
// blinking caret in a line of megabytes keeps a core busy while the window
// is idle. The caret stays shown while the area has the focus and hides
// when it loses it, as before.
class TextArea : public QPlainTextEdit {
    Q_OBJECT
public:
    using QPlainTextEdit::QPlainTextEdit;
    ~TextArea() override;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // The application's flash time while the focus is here: the caret reads
    // it when the focus comes in, and the other widgets when it goes out.
    int savedFlashTime_ = -1;
};

}  // namespace vesk::app
