/*
 * Fills a list with one row for each problem of a run and writes above it a title that gives the
 * counts and compares the run with the one before. The constructor lays out the two widgets;
 * showRun adds the rows as it sums them, then builds the title from the sums. It does not empty
 * the list first, so clear has to run between two runs.
 */
#include "app/RunProblemsPage.h"

#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cstddef>
#include <utility>
#include <vector>

#include "app/Bytes.h"
#include "app/HistoryTexts.h"
#include "app/LineColours.h"
#include "diag/ProblemLog.h"

namespace vesk::app {

RunProblemsPage::RunProblemsPage(QWidget* parent) : QWidget(parent) {
    title_ = new QLabel(this);
    title_->setWordWrap(true);
    list_ = new QTreeWidget(this);
    list_->setAccessibleName("Problems");
    list_->setColumnCount(5);
    list_->setHeaderLabels({"New", "Severity", "Step", "Count", "Message"});
    list_->setRootIsDecorated(false);
    list_->header()->setSectionResizeMode(4, QHeaderView::Stretch);
    list_->header()->setStretchLastSection(false);
    // The fixed columns are measured in digits of the page's font, so they grow with it: digits 7
    // pixels wide make Severity 70 pixels. Message takes the rest.
    const int digit = fontMetrics().horizontalAdvance('0');
    for (const auto& [column, digits] : {std::pair{0, 6}, {1, 10}, {2, 16}, {3, 7}})
        list_->header()->resizeSection(column, digit * digits);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(title_);
    layout->addWidget(list_, 1);
}

void RunProblemsPage::clear() {
    list_->clear();
    title_->clear();
}

void RunProblemsPage::showRun(const history::Run& run,
                              const std::optional<history::Run>& previous) {
    // A run without kept problems is not a run without problems, so it gets its own title and no
    // rows.
    if (!run.diagnosed) {
        title_->setText(
            "The history holds no problems for this run: it was recorded "
            "before they were kept, or from the command line.");
        return;
    }
    const std::vector<bool> fresh = history::newProblems(previous, run);
    diag::ProblemCounts counts;
    // Counts rows, where counts sums occurrences: a new warning met 12 times adds 12 to
    // counts.warnings and 1 here.
    std::size_t newOnes = 0;
    QFont bold = list_->font();
    bold.setBold(true);
    for (std::size_t i = 0; i < run.problems.size(); ++i) {
        const history::RunProblem& p = run.problems[i];
        (p.error ? counts.errors : counts.warnings) += static_cast<std::size_t>(p.count);
        auto* item = new QTreeWidgetItem(list_);
        if (fresh[i]) {
            ++newOnes;
            item->setText(0, "new");
            for (int column = 0; column < list_->columnCount(); ++column)
                item->setFont(column, bold);
        }
        item->setText(1, p.error ? "error" : "warning");
        item->setForeground(
            1, lineColour(p.error ? console::LineKind::Error : console::LineKind::Warning));
        // A step outside the run's list leaves the cell empty.
        if (p.step >= 0 && static_cast<std::size_t>(p.step) < run.steps.size())
            item->setText(2, fileName(run.steps[static_cast<std::size_t>(p.step)].name));
        item->setText(3, QString::number(p.count));
        item->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
        item->setText(4, fromBytes(p.firstLine));
        item->setToolTip(4, QString("First on output line %1").arg(p.lineNumber + 1));
    }
    QString title = run.problems.empty() ? QString("No warnings or errors.")
                                         : QString::fromStdString(diag::countsText(counts)) + ".";
    // previous may be empty, so this test comes before those that read it. A run without problems,
    // compared with a diagnosed one, adds no sentence.
    if (!previous) {
        title += " The first run of this map in the history: nothing to compare.";
    } else if (!previous->diagnosed) {
        title += " The history holds no problems for the run before: nothing to compare.";
    } else if (!run.problems.empty()) {
        title += QString(" %1 new since the run before, of %2.")
                     .arg(newOnes == 0 ? QString("None") : QString::number(newOnes),
                          dateText(previous->startedMs));
    }
    title_->setText(title);
}

}  // namespace vesk::app
