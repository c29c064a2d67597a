#pragma once

#include <QWidget>
#include <functional>
#include <string>

#include "diag/ProblemLog.h"

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace vesk::app {

// The Problems list of the compile console: one row per warning and error
// of the run, with the explanation and fix of the selected one below it.
// Selecting a row scrolls the output to its line; "Copy" copies it with its
// place; the context menu marks its kind serious.
class ProblemsView : public QWidget {
    Q_OBJECT

public:
    struct Hooks {
        std::function<std::string(int step)> stepName;
        std::function<bool(std::size_t line)> showLine;  // false: no longer held
        std::function<void(const std::string& kind, bool serious)> markSerious;
    };
    explicit ProblemsView(Hooks hooks, QWidget* parent = nullptr);

    void clear();
    void add(const diag::ProblemRow& row);
    // The rows of a kind now are, or are no longer, serious.
    void showSerious(const std::string& kind, bool serious);
    // The rows' steps as they are now known.
    void setSteps(const std::vector<diag::ProblemRow>& rows);
    // A line above the list: a stop, or how many problems were only counted.
    void setNote(const QString& note);

    QTreeWidget* list() const { return list_; }
    // The selected row's text as "Copy" puts it on the clipboard.
    QString selectedText() const;

private:
    void selected();
    void contextMenu(const QPoint& at);

    Hooks hooks_;
    QLabel* note_;
    QTreeWidget* list_;
    QLabel* explain_;
    QPushButton* copy_;
    std::vector<diag::ProblemRow> rows_;
};

}  // namespace vesk::app
