#pragma once

#include <QWidget>
#include <optional>

#include "history/Run.h"

class QLabel;
class QTreeWidget;

namespace vesk::app {

// The History window's Problems tab: a run's warnings and errors, those new
// since the run before on the same map marked, under a line that sums them
// up.
class RunProblemsPage : public QWidget {
public:
    explicit RunProblemsPage(QWidget* parent = nullptr);

    void clear();
    void showRun(const history::Run& run, const std::optional<history::Run>& previous);
    QTreeWidget* list() const { return list_; }

private:
    QLabel* title_;
    QTreeWidget* list_;
};

}  // namespace vesk::app
