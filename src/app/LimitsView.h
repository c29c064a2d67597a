#pragma once

#include <QWidget>

#include "diag/Limits.h"

class QCheckBox;
class QLabel;
class QTreeWidget;

namespace vesk::app {

// The Limits table of the compile console: the map the BSP step wrote
// against each of the engine's limits, with a bar that turns amber from 80 %
// and red from 95 %, and the lower figures of older engines in a column of
// their own.
class LimitsView : public QWidget {
    Q_OBJECT

public:
    explicit LimitsView(QWidget* parent = nullptr);

    void clear(const QString& why);
    void showRows(const QString& file, const std::vector<diag::LimitRow>& rows);

    QTreeWidget* table() const { return table_; }
    QCheckBox* olderEngines() const { return older_; }

private:
    QLabel* heading_;
    QTreeWidget* table_;
    QCheckBox* older_;
};

}  // namespace vesk::app
