/*
 * Answers a table view's questions about the runs out of runs_, one cell and role at a time.
 * setRuns replaces the rows as a whole; data and headerData split the columns at FirstTool, the
 * fixed ones before it and one for each tool from there on.
 */
#include "app/RunTableModel.h"

#include <string>
#include <utility>

#include "app/Bytes.h"
#include "app/HistoryTexts.h"
#include "app/LineColours.h"

namespace vesk::app {

void RunTableModel::setRuns(std::vector<history::RunSummary> runs) {
    // The swap has to stand between the two calls: a view drops its indexes and its selection at a
    // reset, and would otherwise keep ones into the old rows.
    beginResetModel();
    runs_ = std::move(runs);
    endResetModel();
}

int RunTableModel::rowCount(const QModelIndex& parent) const {
    // Qt asks for the children of a cell too; a table has none.
    return parent.isValid() ? 0 : static_cast<int>(runs_.size());
}

int RunTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant RunTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= static_cast<int>(runs_.size()))
        return {};
    const history::RunSummary& r = runs_[static_cast<size_t>(index.row())];
    const int column = index.column();
    if (role == Qt::ToolTipRole && column == Map)
        return fromBytes(r.map);
    if (role == Qt::ForegroundRole && column == Result && r.outcome != history::Outcome::Success)
        return errorColour();
    // Leans on the order of Column: Version, Result, Total and the tool columns pass.
    if (role == Qt::TextAlignmentRole && column >= Version && column != Plan)
        return {Qt::AlignRight | Qt::AlignVCenter};
    if (role != Qt::DisplayRole)
        return {};
    switch (column) {
        case Date:
            return dateText(r.startedMs);
        case Map:
            return fileName(r.map);
        case Version:
            return r.version ? QString::number(*r.version) : QString();
        case Result:
            return QString::fromStdString(history::outcomeText(r.outcome, r.failedStep));
        case Plan:
            return QString::fromStdString(std::string(history::planText(r.plan)));
        case Total:
            return timeText(r.totalMs);
        default:
            // Column 7 reads toolMs[1], as FirstTool is 6.
            return timeText(r.toolMs[column - FirstTool]);
    }
}

QVariant RunTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const char* const names[FirstTool] = {"Date",   "Map",  "Version",
                                                 "Result", "Plan", "Total"};
    return section < FirstTool ? QString(names[section])
                               : QString(history::kToolNames[section - FirstTool]);
}

}  // namespace vesk::app
