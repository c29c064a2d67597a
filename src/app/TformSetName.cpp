/*
 * Builds a small fixed-size dialog around one line edit and returns what the user typed. The
 * constructor places the controls by hand and ties the two buttons to accept and reject. askName
 * then runs the window modally and turns its outcome into an optional. The text is not checked
 * here, so OK on an untouched edit also counts as an answer.
 */
#include "app/TformSetName.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <limits>

#include "app/Bytes.h"
#include "app/Pictures.h"

namespace vesk::app {

TformSetName::TformSetName(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                         Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName("formSetName");
    setWindowTitle("Stored Settings Name");
    setWindowIcon(pictures::programIcon());
    setFixedSize(313, 132);

    auto* label1 = new QLabel("Enter a name for the stored settings file.", this);
    label1->setObjectName("Label1");
    label1->setGeometry(6, 12, 300, 13);
    auto* label2 = new QLabel("It is not necessary to enter the .STG extension", this);
    label2->setObjectName("Label2");
    label2->setGeometry(6, 36, 300, 13);

    edName_ = new QLineEdit(this);
    edName_->setObjectName("edName");
    edName_->setGeometry(6, 60, 301, 21);
    // QLineEdit stops at 32767 characters by default; the raised limit keeps a longer name from
    // being cut.
    edName_->setMaxLength(std::numeric_limits<int>::max());
    label1->setBuddy(edName_);

    auto* ok = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), "OK", this);
    ok->setObjectName("BitBtn1");
    ok->setGeometry(152, 100, 75, 25);
    // Return pressed in the edit triggers OK.
    ok->setDefault(true);
    auto* cancel =
        new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), "Cancel", this);
    cancel->setObjectName("BitBtn2");
    cancel->setGeometry(232, 100, 75, 25);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    setTabOrder(edName_, ok);
    setTabOrder(ok, cancel);
}

std::optional<std::string> TformSetName::askName(QWidget* owner) {
    TformSetName window(owner);
    // Escape and the title bar's close button reject the dialog too, so they give nullopt just as
    // Cancel does.
    if (window.exec() != QDialog::Accepted)
        return std::nullopt;
    return toBytes(window.edName()->text());
}

}  // namespace vesk::app
