// The .BAT page: the batch editor and its bar.
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>

#include "app/MainWidgets.h"
#include "app/Pictures.h"
#include "app/TextArea.h"
#include "app/TformMain.h"

namespace vesk::app {

// Builds the batch page as a gapless grid in which the editor takes all the space that the
// fixed-size strip on its right and the bar below leave over.
void TformMain::createBatPage(QWidget* page) {
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    auto* memo = new TextArea(page);
    // A batch line stays on one row however long it is, so its end is reached by scrolling
    // sideways.
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Bars that are always shown keep the visible text area from changing size as the text grows.
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    styleFont(memo, 16, false);
    memo->setAccessibleName("Batch File Editor");
    add(memo, controls::memoBAT);
    auto* strip = new QFrame(page);
    strip->setFixedWidth(2);
    add(strip, "Panel1");
    auto* bar = new QFrame(page);
    bar->setFixedHeight(33);
    add(bar, "Panel2");
    grid->addWidget(memo, 0, 0);
    grid->addWidget(strip, 0, 1);
    // Row 1, column 0, one row high and two columns wide, so the bar also runs under the strip.
    grid->addWidget(bar, 1, 0, 1, 2);
    // The two lists match by position: SpeedButton12, second, goes with "Save BAT File". Keep
    // their order and length the same.
    createEditorBar(bar, 4,
                    {controls::btnBATOpen, controls::SpeedButton12, controls::btnCut,
                     controls::btnCopy, controls::SpeedButton10},
                    {"Open BAT File", "Save BAT File", "Cut Text", "Copy Text", "Paste Text"});
}

}  // namespace vesk::app
