/*
 * Lists a map's limits as rows, each with what is used, what is allowed and a coloured bar for the
 * share. showRows replaces all rows at once, while clear empties the table and puts a reason in
 * the heading. The check box hides or shows the column of older limits without changing the rows.
 */
#include "app/LimitsView.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cmath>

#include "app/LineColours.h"

namespace vesk::app {

namespace {

constexpr int kOlderColumn = 3;
constexpr int kBarColumn = 4;

QColor colourOf(diag::LimitLevel level) {
    switch (level) {
        case diag::LimitLevel::Over:
            return errorColour();
        case diag::LimitLevel::Near:
            return {0xe0, 0x9a, 0x00};
        case diag::LimitLevel::Fine:
            break;
    }
    return {0x3a, 0x9a, 0x3a};
}

}  // namespace

LimitsView::LimitsView(QWidget* parent) : QWidget(parent) {
    heading_ = new QLabel("The limits show after a BSP step that worked.", this);
    heading_->setWordWrap(true);
    table_ = new QTreeWidget(this);
    table_->setAccessibleName("Limits");
    table_->setColumnCount(5);
    table_->setHeaderLabels({"Limit", "Used", "Limit", "Older engines", "Use"});
    table_->setRootIsDecorated(false);
    table_->header()->setSectionResizeMode(kBarColumn, QHeaderView::Stretch);
    older_ = new QCheckBox("Older engines", this);
    older_->setToolTip("Show the lower limits that older engines enforce");
    older_->setChecked(true);
    // Connected after setChecked, because the column is visible at the start and needs no change.
    connect(older_, &QCheckBox::toggled, this,
            [this](bool on) { table_->setColumnHidden(kOlderColumn, !on); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(heading_);
    layout->addWidget(table_, 1);
    layout->addWidget(older_);
}

void LimitsView::clear(const QString& why) {
    table_->clear();
    heading_->setText(why);
}

void LimitsView::showRows(const QString& file, const std::vector<diag::LimitRow>& rows) {
    table_->clear();
    heading_->setText(file);
    for (const diag::LimitRow& row : rows) {
        auto* item = new QTreeWidgetItem(table_);
        item->setText(0,
                      QString::fromUtf8(row.name.data(), static_cast<qsizetype>(row.name.size())));
        item->setText(1, QString::number(row.used));
        item->setText(2, QString::number(row.limit));
        for (const int column : {1, 2, kOlderColumn})
            item->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
        // An older limit of 0 counts as none, and the cell stays empty. Use equal to the older
        // limit is still within it: 4096 of 4096 stays unmarked, 4097 is marked.
        if (row.older != 0) {
            item->setText(kOlderColumn, QString::number(row.older));
            if (row.used > row.older) {
                item->setForeground(kOlderColumn, colourOf(diag::LimitLevel::Over));
                item->setToolTip(kOlderColumn, "Older engines refuse or damage this map");
            }
        }
        const double percent = diag::percentOf(row.used, row.limit);
        auto* bar = new QProgressBar(table_);
        bar->setRange(0, 100);
        // The bar stops at 100 while its text goes on: 130.4 fills the bar and reads "130 %".
        // Below 10 the text keeps one decimal, so 4.26 reads "4.3 %".
        bar->setValue(static_cast<int>(std::min(100.0, std::floor(percent))));
        bar->setFormat(QString::number(percent, 'f', percent < 10 ? 1 : 0) + " %");
        bar->setAccessibleName(item->text(0) + " use");
        QPalette palette = bar->palette();
        palette.setColor(QPalette::Highlight, colourOf(diag::levelOf(row.used, row.limit)));
        bar->setPalette(palette);
        bar->setMaximumHeight(18);
        // The tree owns the bar from here on, so clearing the table removes it along with its row.
        table_->setItemWidget(item, kBarColumn, bar);
    }
    // Sized once the rows are in, so that their text fits. The bar column is left out because it
    // stretches over the remaining width.
    for (int column = 0; column < kBarColumn; ++column)
        table_->resizeColumnToContents(column);
}

}  // namespace vesk::app
