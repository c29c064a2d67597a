#pragma once

#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "checks/PreFlight.h"

class QCheckBox;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace vesk::app {

// The problems found before a compile, what stops it first, and the choice:
// "Compile anyway" (the default) or "Cancel", and whether to check before
// the next compiles. "Show the full report..." opens the report over it.
class PreFlightDialog : public QDialog {
    Q_OBJECT

public:
    PreFlightDialog(const std::vector<std::string>& lines, std::function<void()> showReport,
                    QWidget* parent);

    // "Don't check before compiling" is ticked.
    bool dontCheck() const;

private:
    QCheckBox* dontCheck_;
};

// The full report of the checks: a tab per kind (tools, WADs, textures,
// folders), each a table that sorts by any column. "Copy as text" puts the
// whole report on the clipboard as text; "Use these names" appears when the
// tools folder holds the tools under other names than the batch runs.
class CheckReportWindow : public QDialog {
    Q_OBJECT

public:
    explicit CheckReportWindow(QWidget* parent);

    // Shows the report; over a modal dialog, the window is modal itself so
    // that it can be used.
    void showReport(const checks::CheckResult& result, bool checkBeforeCompile, bool overDialog);

signals:
    void checkBeforeCompileChanged(bool on);
    void useToolNames(const core::ToolNames& names);

private:
    QPlainTextEdit* summary_;
    QTabWidget* tabs_;
    QCheckBox* checkBeforeCompile_;
    QPushButton* useNames_;
    std::string text_;
    core::ToolNames names_{};
};

}  // namespace vesk::app
