// What passes through the window's widgets comes back byte for byte.
#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QStyleHints>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <functional>

#include "IniReference.h"
#include "MainWindowFixture.h"
#include "app/TextArea.h"
#include "platform/IniFile.h"

namespace vesk::test {
namespace {

namespace ini = platform::ini;
using app::TextArea;

// Texts that a plain QString conversion or a text document would change.
const std::string kHardTexts[] = {
    "caf\xE9.map",                       // Latin-1
    std::string{"a\xC3"} + "b\xE2\x82",  // cut sequences (split: "b" would extend the escape)
    "\xC0\xAF\xED\xA0\x80",              // overlong, encoded surrogate
    std::string{"no\xC2\xA0"} + "break\xC2\xA0",  // no-break spaces
    "line\xE2\x80\xA8sep\xE2\x80\xA9par",         // line and paragraph separators
    "frame\xEF\xB7\x90\xEF\xB7\x91",              // U+FDD0, U+FDD1
    "tab\tend ",
};

class WindowBytes : public MainWindowFixture {};

// Brings the page that holds the widget to the front.
void showPageOf(QWidget* widget) {
    for (QWidget* page = widget; page->parentWidget(); page = page->parentWidget()) {
        if (auto* tabs = qobject_cast<QTabWidget*>(page->parentWidget()->parentWidget())) {
            tabs->setCurrentWidget(page);
            return;
        }
    }
}

TEST_F(WindowBytes, EditsListsAndAreasGiveBackEveryByte) {
    auto& form = window();
    for (const std::string& text : kHardTexts) {
        SCOPED_TRACE(text);
        for (const auto edit :
             {controls::edMAP, controls::edCLine, controls::edLights, controls::edQRADTexdata}) {
            form.setText(edit, text);
            EXPECT_EQ(form.text(edit), text) << edit;
        }
        for (const auto list : {controls::listWAD, controls::listSettings, controls::listFile}) {
            form.setItems(list, {text, "x" + text});
            form.addItem(list, text + "y");
            EXPECT_EQ(form.items(list), (std::vector<std::string>{text, "x" + text, text + "y"}))
                << list;
        }
        std::string area = text;
        area.append("\r\n").append(text).append("\r\nlast ").append(text);
        for (const auto memo : {controls::memoBAT, controls::memoRAD}) {
            form.setText(memo, area);
            EXPECT_EQ(form.text(memo), area) << memo;
            control<QPlainTextEdit>(memo)->selectAll();
            EXPECT_EQ(form.selectedText(memo), area) << memo;
            form.replaceSelection(memo, text);
            EXPECT_EQ(form.text(memo), text) << memo;
        }
    }
}

// The editor areas hold a steady caret while focused, so that a long line
// is not repainted by a blink timer, and give the blink back to the other
// widgets when the focus leaves; typing and selecting still work on the
// exact bytes.
TEST_F(WindowBytes, EditorAreasKeepASteadyCaretAndStillEditTheirBytes) {
    QStyleHints* hints = QGuiApplication::styleHints();
    const int flashTime = hints->cursorFlashTime();
    ASSERT_GT(flashTime, 0);
    auto& form = window();
    form.show();
    QApplication::setActiveWindow(&form);
    const std::string longLine = std::string(3000, 'x') + "caf\xE9";
    for (const auto memo : {controls::memoBAT, controls::memoRAD}) {
        SCOPED_TRACE(std::string(memo.name));
        auto* area = control<QPlainTextEdit>(memo);
        form.setText(memo, longLine + "\r\nend");
        showPageOf(area);
        ASSERT_TRUE(area->isVisible());
        area->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(area->hasFocus());
        EXPECT_EQ(hints->cursorFlashTime(), 0);

        area->moveCursor(QTextCursor::End);
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Exclam, Qt::NoModifier, "!");
        QApplication::sendEvent(area, &key);
        EXPECT_EQ(form.text(memo), longLine + "\r\nend!");
        area->moveCursor(QTextCursor::Start);
        area->moveCursor(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
        EXPECT_EQ(form.selectedText(memo), longLine + "\r\n");

        control<QLineEdit>(controls::edMAP)->setFocus(Qt::TabFocusReason);
        EXPECT_EQ(hints->cursorFlashTime(), flashTime);
    }
    // An area closed with the focus gives the flash time back too.
    control<QPlainTextEdit>(controls::memoBAT)->setFocus(Qt::MouseFocusReason);
    closeWindow();
    EXPECT_EQ(hints->cursorFlashTime(), flashTime);
}

// A word too long for word wrap makes the RAD area wrap at any character, so
// that a line of megabytes is laid out in linear time; the text stays as it
// is, the line still wraps, and a text without such a word wraps at word
// boundaries again. The batch area does not wrap at all.
TEST_F(WindowBytes, LongWordsWrapAtAnyCharacterWithoutChangingTheText) {
    auto& form = window();
    form.show();
    auto* area = control<QPlainTextEdit>(controls::memoRAD);
    showPageOf(area);
    const std::string longWord = "caf\xE9" + std::string(TextArea::kLongestWrappedWord, 'x');
    std::string words;
    while (words.size() < 5000)
        words += "light 255 ";
    struct Case {
        const char* how;
        std::string text;
        std::function<void(const std::string&)> put;
        bool anyCharacter;
    };
    const auto set = [&](const std::string& t) { form.setText(controls::memoRAD, t); };
    const auto replace = [&](const std::string& t) {
        form.setText(controls::memoRAD, "a\r\nb");
        area->selectAll();
        form.replaceSelection(controls::memoRAD, t);
    };
    const auto paste = [&](const std::string& t) {
        form.setText(controls::memoRAD, "");
        QGuiApplication::clipboard()->setText(QString::fromLatin1(t.data(), qsizetype(t.size())));
        area->paste();
    };
    const Case cases[] = {
        {"set, short lines", "light1 255\r\nlight2 10", set, false},
        {"set, a long line of short words", words, set, false},
        {"set, a long word", "first\r\n" + longWord + "\r\nlast", set, true},
        {"set, short lines again", "light1 255", set, false},
        {"replaced selection, a long word", longWord, replace, true},
        {"set, the longest word that wraps at boundaries",
         std::string(TextArea::kLongestWrappedWord, 'y'), set, false},
        {"pasted, a long word", std::string(TextArea::kLongestWrappedWord + 1, 'z'), paste, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        c.put(c.text);
        EXPECT_EQ(form.text(controls::memoRAD), c.text);
        EXPECT_EQ(area->wordWrapMode(), c.anyCharacter ? QTextOption::WrapAnywhere
                                                       : QTextOption::WrapAtWordBoundaryOrAnywhere);
        EXPECT_EQ(area->toolTip(), c.anyCharacter ? TextArea::anyCharacterWrapNote() : QString());
        EXPECT_EQ(area->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    }
    // The long word still wraps: its block is laid out on many lines.
    form.setText(controls::memoRAD, longWord);
    QApplication::processEvents();
    EXPECT_GT(area->document()->firstBlock().layout()->lineCount(), 5);

    auto* batch = control<QPlainTextEdit>(controls::memoBAT);
    form.setText(controls::memoBAT, longWord);
    EXPECT_EQ(batch->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_EQ(batch->toolTip(), QString());
    EXPECT_EQ(form.text(controls::memoBAT), longWord);
}

TEST_F(WindowBytes, TheStateFileKeepsItsBytesAndLongValuesOverStartAndClose) {
    const std::string map =
        "/maps/caf\xE9\xC2\xA0"
        "castle.map";
    const std::string longLine(100000, 'x');
    programDir.write("vesk.ini", "[files]\r\nmap=" + map + "\r\ncline=" + longLine + "-dev\r\n");
    auto& w = window();
    EXPECT_EQ(w.text(controls::edMAP), map);
    EXPECT_EQ(w.text(controls::edCLine), longLine + "-dev");
    closeWindow();
    const std::string saved = programDir.read("vesk.ini");
    EXPECT_EQ(ini::findValue(saved, "files", "map"), map);
    EXPECT_EQ(ini::findValue(saved, "files", "cline"), longLine + "-dev");
    // A second start and close changes nothing.
    window();
    closeWindow();
    EXPECT_EQ(programDir.read("vesk.ini"), saved);
}

TEST_F(WindowBytes, AStoredSettingsFileWithALatin1NameIsListedLoadedAndDeleted) {
    const std::string name = "ch\xE2teau.stg";
    programDir.write(name, "[qcsg]\r\nthreads=3\r\n");
    auto& w = window();
    ASSERT_EQ(w.items(controls::listSettings), std::vector<std::string>{name});
    qobject_cast<QAbstractButton*>(w.control(controls::btnRetrieve))->click();
    EXPECT_EQ(w.text(controls::edQCSGThreads), "3");
    qobject_cast<QAbstractButton*>(w.control(controls::btnSetDel))->click();
    EXPECT_FALSE(programDir.exists(name));
    EXPECT_TRUE(w.items(controls::listSettings).empty());
}

TEST_F(WindowBytes, ALineBreakPastedIntoAnEditBecomesABlank) {
    const struct {
        const char* pasted;
        const char* shown;
    } cases[] = {
        {"a\nb", "a b"},
        {"a\r\nb", "a b"},
        {"a\rb", "a b"},
        {"x\r\n\r\ny\n", "x  y "},
        {"\xC3\xA9\xC2\xA0z", "\xC3\xA9\xC2\xA0z"},
    };
    auto& w = window();
    auto edits = w.findChildren<QLineEdit*>();
    edits.removeIf([](QLineEdit* e) { return qobject_cast<QSpinBox*>(e->parentWidget()); });
    for (const auto name : {controls::edMAP, controls::edCLine, controls::edLights, controls::edRed,
                            controls::edQRADDlight})
        ASSERT_TRUE(edits.contains(qobject_cast<QLineEdit*>(w.control(name)))) << name;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pasted);
        QApplication::clipboard()->setText(QString::fromUtf8(c.pasted));
        for (QLineEdit* edit : edits) {
            edit->setText("<>");
            edit->setCursorPosition(1);
            edit->paste();
            const std::string name = edit->objectName().toStdString();
            const core::ControlInfo* control = controls::find(name);
            ASSERT_NE(control, nullptr) << name;
            EXPECT_EQ(w.text(core::TextControl{*control}), std::string("<") + c.shown + ">")
                << name;
            EXPECT_EQ(edit->cursorPosition(), 1 + QString::fromUtf8(c.shown).size()) << name;
        }
    }
}

}  // namespace
}  // namespace vesk::test
