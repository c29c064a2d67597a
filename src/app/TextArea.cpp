#include "app/TextArea.h"

#include <QGuiApplication>
#include <QStyleHints>

namespace vesk::app {

// Destroyed with the focus, the area gives the flash time back.
TextArea::~TextArea() {
    if (savedFlashTime_ >= 0)
        QGuiApplication::styleHints()->setCursorFlashTime(savedFlashTime_);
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
