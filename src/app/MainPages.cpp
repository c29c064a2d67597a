// The main window: a fixed 632 x 453 frame whose tabs hold the four pages,
// each built by its own unit (FilesPage, ParamsAPage, ParamsBPage, BatPage).
#include <QFrame>
#include <QTabWidget>

#include "app/Pictures.h"
#include "app/TformMain.h"

namespace vesk::app {

void TformMain::createWindow() {
    setObjectName("formMain");
    setWindowTitle("Vesk");
    setWindowIcon(pictures::programIcon());
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(632, 453);
    QFont font("DejaVu Sans");
    font.setPixelSize(11);
    QWidget::setFont(font);

    auto* panel = new QFrame(this);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setGeometry(6, 4, 621, 445);
    add(panel, "pnlPage");

    pages_ = new QTabWidget(panel);
    pages_->setTabPosition(QTabWidget::South);
    pages_->setGeometry(2, 2, 617, 441);
    add(pages_, "PageControl1");

    const struct {
        const char* name;
        const char* caption;
        void (TformMain::*create)(QWidget*);
    } pages[] = {
        {"tabFiles", "Files", &TformMain::createFilesPage},
        {"tabParams", "Params A", &TformMain::createParamsPage},
        {"tabRAD", "Params B", &TformMain::createRadPage},
        {"tabBAT", ".BAT", &TformMain::createBatPage},
    };
    for (const auto& p : pages) {
        auto* page = new QWidget;
        add(page, p.name);
        pages_->addTab(page, p.caption);
        (this->*p.create)(page);
    }
    pages_->setCurrentIndex(0);
}

}  // namespace vesk::app
