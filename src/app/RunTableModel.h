#pragma once

#include <QAbstractTableModel>
#include <vector>

#include "history/Run.h"

namespace vesk::app {

// The runs as the History window's table shows them, newest first; cells
// are made when they are drawn, so that a long history opens at once.
class RunTableModel : public QAbstractTableModel {
public:
    enum Column { Date, Map, Version, Result, Plan, Total, FirstTool };
    static constexpr int kColumnCount = FirstTool + history::kToolCount;

    using QAbstractTableModel::QAbstractTableModel;

    void setRuns(std::vector<history::RunSummary> runs);
    const std::vector<history::RunSummary>& runs() const { return runs_; }

    int rowCount(const QModelIndex& parent) const override;
    int columnCount(const QModelIndex& parent) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<history::RunSummary> runs_;
};

}  // namespace vesk::app
