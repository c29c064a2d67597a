/*
 * Tells of a leak in words and offers buttons for its point file. showLeak stores the file's path,
 * and the buttons read it when clicked, so they act on the leak shown last.
 */
#include "app/LeakPanel.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

#include "console/RunEndText.h"

namespace vesk::app {

LeakPanel::LeakPanel(std::function<void(const std::string&)> openFolder, QWidget* parent)
    : QFrame(parent), openFolder_(std::move(openFolder)) {
    setAccessibleName("Leak");
    setFrameShape(QFrame::StyledPanel);
    text_ = new QLabel(this);
    text_->setWordWrap(true);
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* open = new QPushButton("Open map folder", this);
    auto* copy = new QPushButton("Copy point-file path", this);
    buttons_ = new QHBoxLayout;
    buttons_->addWidget(open);
    buttons_->addWidget(copy);
    buttons_->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text_);
    layout->addLayout(buttons_);
    connect(open, &QPushButton::clicked, this, [this] {
        // The cut keeps the trailing '/': "/maps/a.pts" gives "/maps/". With an empty openFolder_
        // the button does nothing.
        if (openFolder_)
            openFolder_(pointFile_.substr(0, pointFile_.rfind('/') + 1));
    });
    connect(copy, &QPushButton::clicked, this,
            [this] { QApplication::clipboard()->setText(QString::fromStdString(pointFile_)); });
}

void LeakPanel::addButton(QWidget* button) {
    button->setParent(this);
    // The stretch must stay the row's last item: with two buttons and the stretch, count() is 3
    // and the new button goes in at index 2.
    buttons_->insertWidget(buttons_->count() - 1, button);
}

void LeakPanel::showLeak(const console::LeakReport& leak) {
    pointFile_ = leak.pointFile;
    text_->setText(QString::fromStdString(console::leakText(leak)));
    show();
}

}  // namespace vesk::app
