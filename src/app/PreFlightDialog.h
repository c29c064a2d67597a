#pragma once

#include <QDialog>
#include <string>
#include <vector>

class QCheckBox;
class QPlainTextEdit;
class QPushButton;

namespace vesk::app {

// The problems found before a compile, and the choice: "Compile anyway" (the
// default) or "Cancel", and whether to check before the next compiles.
class PreFlightDialog : public QDialog {
    Q_OBJECT

public:
    PreFlightDialog(const std::vector<std::string>& problems, QWidget* parent);

    // "Don't check before compiling" is ticked.
    bool dontCheck() const;

private:
    QCheckBox* dontCheck_;
};

// The full report of the checks, shown on demand. Read-only; the check box
// turns the check before each compile on and off.
class CheckReportWindow : public QDialog {
    Q_OBJECT

public:
    explicit CheckReportWindow(QWidget* parent);

    void showReport(const std::string& report, bool checkBeforeCompile);

signals:
    void checkBeforeCompileChanged(bool on);

private:
    QPlainTextEdit* text_;
    QCheckBox* checkBeforeCompile_;
};

}  // namespace vesk::app
