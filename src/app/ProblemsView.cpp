/*
 * Keeps the problems of a run in two parallel stores: rows_ holds the data, and the tree holds one
 * top-level item for each row at the same index. add() appends to both and clear() empties both,
 * so the list must not be sorted or have items inserted elsewhere. Selection, copying and the
 * context menu turn an item into its index and read the row from rows_, after a bounds check.
 * Everything outside the view goes through the hooks, each of which may be left empty.
 */
#include "app/ProblemsView.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/LineColours.h"

namespace vesk::app {

namespace {

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

QString severityCell(const diag::ProblemRow& row) {
    QString text = row.problem.severity == diag::Severity::Error ? "Error" : "Warning";
    if (row.serious)
        text += " (serious)";
    return text;
}

QString explanationOf(const diag::Problem& p) {
    if (p.known == nullptr)
        return "No explanation is known for this message. Read the lines around it in the "
               "output.";
    // The label shows this as rich text, so the texts are escaped; a "<" in a message would
    // otherwise be read as the start of a tag. Empty parts are left out along with their line
    // break.
    QString text = "<b>" + qs(p.known->title).toHtmlEscaped() + "</b>";
    if (!p.known->explain.empty())
        text += "<br>" + qs(p.known->explain).toHtmlEscaped();
    if (!p.known->fix.empty())
        text += "<br><b>Fix:</b> " + qs(p.known->fix).toHtmlEscaped();
    return text;
}

}  // namespace

ProblemsView::ProblemsView(Hooks hooks, QWidget* parent)
    : QWidget(parent), hooks_(std::move(hooks)) {
    note_ = new QLabel(this);
    note_->setWordWrap(true);
    note_->hide();
    list_ = new QTreeWidget(this);
    list_->setAccessibleName("Problems");
    list_->setColumnCount(4);
    list_->setHeaderLabels({"Severity", "Step", "Message", "Where"});
    list_->setRootIsDecorated(false);
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    // The message takes the width the other columns leave.
    list_->header()->setSectionResizeMode(2, QHeaderView::Stretch);
    connect(list_, &QTreeWidget::itemSelectionChanged, this, [this] { selected(); });
    connect(list_, &QTreeWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { contextMenu(at); });
    explain_ = new QLabel(this);
    explain_->setAccessibleName("Explanation");
    explain_->setWordWrap(true);
    explain_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    copy_ = new QPushButton("Copy", this);
    copy_->setToolTip("Copy the selected problem with its place");
    copy_->setEnabled(false);
    connect(copy_, &QPushButton::clicked, this,
            [this] { QApplication::clipboard()->setText(selectedText()); });

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(explain_, 1);
    bottom->addWidget(copy_, 0, Qt::AlignTop);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(note_);
    layout->addWidget(list_, 1);
    layout->addLayout(bottom);
}

void ProblemsView::clear() {
    // The rows go first: emptying the list can emit a selection change, and selected() then finds
    // no row and does not call showLine. That call may also enable "Copy", so the button is
    // disabled at the end.
    rows_.clear();
    list_->clear();
    explain_->clear();
    note_->hide();
    copy_->setEnabled(false);
}

void ProblemsView::add(const diag::ProblemRow& row) {
    rows_.push_back(row);
    // Constructing the item with the list as its parent appends it, which gives it the same index
    // as the row just pushed.
    auto* item = new QTreeWidgetItem(list_);
    item->setText(0, severityCell(row));
    // Without a stepName hook the step cell stays blank.
    item->setText(1, qs(hooks_.stepName ? hooks_.stepName(row.step) : std::string()));
    item->setText(2, qs(row.problem.message));
    item->setText(3, qs(row.problem.place.text()));
    if (row.problem.known != nullptr)
        item->setToolTip(2, qs(row.problem.known->title));
    const QColor colour =
        row.problem.severity == diag::Severity::Error ? errorColour() : warningColour();
    item->setForeground(0, colour);
}

void ProblemsView::showSerious(const std::string& kind, bool serious) {
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        // The mark belongs to a kind, so one call can change many rows. The flag is stored as well
        // as shown, because the context menu reads it for its tick.
        if (rows_[i].problem.kind != kind)
            continue;
        rows_[i].serious = serious;
        list_->topLevelItem(static_cast<int>(i))->setText(0, severityCell(rows_[i]));
    }
}

void ProblemsView::setSteps(const std::vector<diag::ProblemRow>& rows) {
    // Rows are matched by position and the shorter list sets the end: with five rows given and
    // three held, the first three are updated.
    for (std::size_t i = 0; i < rows.size() && i < rows_.size(); ++i) {
        rows_[i].step = rows[i].step;
        list_->topLevelItem(static_cast<int>(i))
            ->setText(1, qs(hooks_.stepName ? hooks_.stepName(rows_[i].step) : std::string()));
    }
}

void ProblemsView::setNote(const QString& note) {
    note_->setText(note);
    // An empty note hides the label, so it takes no space above the list.
    note_->setVisible(!note.isEmpty());
}

QString ProblemsView::selectedText() const {
    // With no current item the index is -1 and the result is an empty string.
    const int index = list_->indexOfTopLevelItem(list_->currentItem());
    if (index < 0 || static_cast<std::size_t>(index) >= rows_.size())
        return {};
    const diag::ProblemRow& row = rows_[static_cast<std::size_t>(index)];
    return qs(diag::problemText(row, hooks_.stepName ? hooks_.stepName(row.step) : ""));
}

void ProblemsView::selected() {
    const int index = list_->indexOfTopLevelItem(list_->currentItem());
    copy_->setEnabled(index >= 0);
    if (index < 0 || static_cast<std::size_t>(index) >= rows_.size()) {
        explain_->clear();
        return;
    }
    const diag::ProblemRow& row = rows_[static_cast<std::size_t>(index)];
    QString text = explanationOf(row.problem);
    // The call does two things: it asks the output to show the line, and its answer tells whether
    // the line is still there. Without the hook no remark is added.
    if (hooks_.showLine && !hooks_.showLine(row.line))
        text += "<br><i>Its line has scrolled out of the output view; Open log shows it.</i>";
    explain_->setText(text);
}

void ProblemsView::contextMenu(const QPoint& at) {
    QTreeWidgetItem* item = list_->itemAt(at);
    const int index = list_->indexOfTopLevelItem(item);
    if (index < 0 || static_cast<std::size_t>(index) >= rows_.size())
        return;
    const diag::ProblemRow& row = rows_[static_cast<std::size_t>(index)];
    // Makes the clicked row current first, since "Copy" below goes through selectedText(), which
    // reads the current item. This also updates the explanation through selected().
    list_->setCurrentItem(list_->topLevelItem(index));
    QMenu menu(this);
    QAction* serious = menu.addAction("Treat as serious");
    serious->setCheckable(true);
    serious->setChecked(row.serious);
    QAction* copy = menu.addAction("Copy");
    // The position is relative to the viewport, not to the whole widget with its header.
    // Dismissing the menu gives null, which matches neither action.
    const QAction* chosen = menu.exec(list_->viewport()->mapToGlobal(at));
    if (chosen == serious && hooks_.markSerious) {
        // Choosing a checkable action has already toggled it, so isChecked() is the new state. The
        // cells change only when showSerious() is called.
        hooks_.markSerious(row.problem.kind, serious->isChecked());
    } else if (chosen == copy) {
        QApplication::clipboard()->setText(selectedText());
    }
}

}  // namespace vesk::app
