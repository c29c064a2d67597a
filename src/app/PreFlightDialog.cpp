#include "app/PreFlightDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/Bytes.h"

namespace vesk::app {

namespace {

QPlainTextEdit* readOnlyText(QWidget* parent, const QString& text, const QString& name) {
    auto* edit = new QPlainTextEdit(text, parent);
    edit->setReadOnly(true);
    edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    edit->setAccessibleName(name);
    return edit;
}

}  // namespace

PreFlightDialog::PreFlightDialog(const std::vector<std::string>& problems, QWidget* parent)
    : QDialog(parent) {
    setObjectName("preFlight");
    setWindowTitle("VESK");
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel("The compile may fail:", this);
    layout->addWidget(intro);
    QString text;
    for (const std::string& problem : problems)
        text += fromBytes(problem) + '\n';
    text.chop(1);
    auto* list = readOnlyText(this, text, "Problems");
    list->setMinimumSize(560, 160);
    intro->setBuddy(list);
    layout->addWidget(list);
    dontCheck_ = new QCheckBox("Don't check before compiling", this);
    layout->addWidget(dontCheck_);

    auto* buttons = new QDialogButtonBox(this);
    auto* compile = buttons->addButton("Compile anyway", QDialogButtonBox::AcceptRole);
    buttons->addButton("Cancel", QDialogButtonBox::RejectRole);
    compile->setDefault(true);
    compile->setFocus();
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

bool PreFlightDialog::dontCheck() const {
    return dontCheck_->isChecked();
}

CheckReportWindow::CheckReportWindow(QWidget* parent) : QDialog(parent) {
    setObjectName("checkReport");
    setWindowTitle("VESK - Check");
    auto* layout = new QVBoxLayout(this);
    text_ = readOnlyText(this, {}, "Check report");
    text_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    text_->setMinimumSize(640, 360);
    layout->addWidget(text_);
    checkBeforeCompile_ = new QCheckBox("Check before compiling", this);
    layout->addWidget(checkBeforeCompile_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    layout->addWidget(buttons);
    connect(checkBeforeCompile_, &QCheckBox::clicked, this,
            &CheckReportWindow::checkBeforeCompileChanged);
}

void CheckReportWindow::showReport(const std::string& report, bool checkBeforeCompile) {
    text_->setPlainText(fromBytes(report));
    checkBeforeCompile_->setChecked(checkBeforeCompile);
    show();
    raise();
    activateWindow();
}

}  // namespace vesk::app
