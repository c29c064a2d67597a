/*
 * Builds two windows over the results of the checks: a modal question before a compile, and a
 * report window that is filled anew for each result. The question only lists the lines it is
 * given; it reaches the report through the callback passed to it and answers by accept, reject and
 * its check box. In the report window, showReport() does the filling: table() makes one page for
 * each section, and cell() decides how each value sorts. The window also keeps the last report's
 * text and tool names for its buttons, and passes the user's choices on as signals.
 */
#include "app/PreFlightDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "app/Bytes.h"

namespace vesk::app {

namespace {

constexpr int kMaxColumnWidth = 300;

// A number cell sorts as a number; other cells as text.
QTableWidgetItem* cell(const std::string& text) {
    // Commas are dropped before the test, so "12,345" becomes the number 12345 and sorts after
    // 999. As text it would sort before it.
    auto* item = new QTableWidgetItem;
    std::string digits;
    for (const char c : text) {
        if (c != ',')
            digits += c;
    }
    // An empty cell, or one with any other character such as "-" or "1.5", stays text. A number
    // has to fit in 64 bits, since std::stoull throws beyond that.
    const bool number =
        !digits.empty() && digits.find_first_not_of("0123456789") == std::string::npos;
    if (number)
        item->setData(Qt::DisplayRole, QVariant::fromValue<qulonglong>(std::stoull(digits)));
    else
        item->setText(fromBytes(text));
    // The tooltip keeps the text as the checks gave it, which also helps where the column is too
    // narrow for it.
    item->setToolTip(fromBytes(text));
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}

QTableWidget* table(const checks::ReportTable& section, QWidget* parent) {
    auto* view = new QTableWidget(static_cast<int>(section.rows.size()),
                                  static_cast<int>(section.columns.size()), parent);
    view->setAccessibleName(fromBytes(section.title));
    QStringList headers;
    for (const std::string& column : section.columns)
        headers << fromBytes(column);
    view->setHorizontalHeaderLabels(headers);
    for (int row = 0; row < view->rowCount(); ++row) {
        const auto& cells = section.rows[static_cast<size_t>(row)];
        for (int column = 0; column < view->columnCount(); ++column) {
            const auto at = static_cast<size_t>(column);
            // A row with fewer cells than there are columns is filled up with empty ones, so every
            // position has a read-only item.
            view->setItem(row, column, cell(at < cells.size() ? cells[at] : std::string{}));
        }
    }
    // The rows keep the order the checks gave (most faces first) until a
    // header is clicked.
    view->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    // Sorting goes on only after the cells are in. With a sort column active, setItem() could move
    // the row while it is being filled, and its other cells would land in another row.
    view->setSortingEnabled(true);
    view->verticalHeader()->hide();
    view->setWordWrap(true);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // The order matters: columns take their natural width, then the cap is applied, and the row
    // heights come last because wrapped text needs the final widths.
    view->resizeColumnsToContents();
    // Long paths wrap within a column instead of pushing the others away.
    for (int column = 0; column < view->columnCount(); ++column)
        view->setColumnWidth(column, std::min(view->columnWidth(column), kMaxColumnWidth));
    view->horizontalHeader()->setStretchLastSection(true);
    view->resizeRowsToContents();
    return view;
}

}  // namespace

PreFlightDialog::PreFlightDialog(const std::vector<std::string>& lines,
                                 std::function<void()> showReport, QWidget* parent)
    : QDialog(parent) {
    setObjectName("preFlight");
    setWindowTitle("VESK");
    setModal(true);
    setSizeGripEnabled(true);
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel("The compile may fail:", this);
    layout->addWidget(intro);
    QString text;
    for (const std::string& line : lines)
        text += fromBytes(line) + '\n';
    // Removes the line break after the last line; with no lines the text is empty and chop() does
    // nothing.
    text.chop(1);
    auto* list = new QPlainTextEdit(text, this);
    list->setReadOnly(true);
    list->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    list->setAccessibleName("Problems");
    list->setMinimumSize(560, 160);
    intro->setBuddy(list);
    layout->addWidget(list);
    dontCheck_ = new QCheckBox("Don't check before compiling", this);
    layout->addWidget(dontCheck_);

    auto* buttons = new QDialogButtonBox(this);
    // A button with the action role neither accepts nor rejects, so the dialog stays open while
    // the report is shown.
    auto* report = buttons->addButton("Show the full report...", QDialogButtonBox::ActionRole);
    // Push buttons in a dialog become the default when they get the focus. With that off, Enter
    // still means "Compile anyway" while this button has the focus.
    report->setAutoDefault(false);
    auto* compile = buttons->addButton("Compile anyway", QDialogButtonBox::AcceptRole);
    buttons->addButton("Cancel", QDialogButtonBox::RejectRole);
    compile->setDefault(true);
    compile->setFocus();
    connect(report, &QPushButton::clicked, this, [showReport = std::move(showReport)] {
        if (showReport)
            showReport();
    });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

bool PreFlightDialog::dontCheck() const {
    return dontCheck_->isChecked();
}

CheckReportWindow::CheckReportWindow(QWidget* parent) : QDialog(parent) {
    setObjectName("checkReport");
    setWindowTitle("VESK - Check");
    setSizeGripEnabled(true);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    auto* layout = new QVBoxLayout(this);
    summary_ = new QPlainTextEdit(this);
    summary_->setReadOnly(true);
    summary_->setAccessibleName("Problems");
    summary_->setMaximumHeight(140);
    layout->addWidget(summary_);
    tabs_ = new QTabWidget(this);
    tabs_->setAccessibleName("Check report");
    tabs_->setMinimumSize(720, 400);
    layout->addWidget(tabs_, 1);
    checkBeforeCompile_ = new QCheckBox("Check before compiling", this);
    layout->addWidget(checkBeforeCompile_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    auto* copy = buttons->addButton("Copy as text", QDialogButtonBox::ActionRole);
    // Stays hidden until showReport() gets a result that carries tool names.
    useNames_ = buttons->addButton("Use these names", QDialogButtonBox::ActionRole);
    useNames_->hide();
    // Copies the report's own text, not the tables, so sorting a tab does not change what is
    // copied.
    connect(copy, &QPushButton::clicked, this,
            [this] { QApplication::clipboard()->setText(fromBytes(text_)); });
    connect(useNames_, &QPushButton::clicked, this, [this] { emit useToolNames(names_); });
    // "Close" has the reject role, so it arrives here as rejected. Closing only hides the window,
    // and showReport() can show it again.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    layout->addWidget(buttons);
    // Uses clicked, not toggled: showReport() sets the box from code, and that must not be
    // reported as a change by the user.
    connect(checkBeforeCompile_, &QCheckBox::clicked, this,
            &CheckReportWindow::checkBeforeCompileChanged);
}

void CheckReportWindow::showReport(const checks::CheckResult& result, bool checkBeforeCompile,
                                   bool overDialog) {
    text_ = result.report;
    // Remembers the open tab so that a repeated check comes back to it; the index is -1 when there
    // are no tabs yet.
    const int current = tabs_->currentIndex();
    while (tabs_->count() > 0) {
        // removeTab() does not delete the page, so each old table is deleted separately.
        QWidget* page = tabs_->widget(0);
        tabs_->removeTab(0);
        page->deleteLater();
    }
    for (const checks::ReportTable& section : result.sections)
        tabs_->addTab(table(section, tabs_), fromBytes(section.title));
    // The tab is kept by position, not by title. With index 3 open and only two new sections, the
    // first tab is shown.
    tabs_->setCurrentIndex(current >= 0 && current < tabs_->count() ? current : 0);
    QString summary;
    for (const std::string& problem : checks::dialogLines(result))
        summary += fromBytes(problem) + '\n';
    summary_->setPlainText(summary.isEmpty() ? QString("No problems found.") : summary.trimmed());
    // Without names in the result the old ones stay in names_, but the button that sends them is
    // hidden.
    if (result.toolNamesHere)
        names_ = *result.toolNamesHere;
    useNames_->setVisible(result.toolNamesHere.has_value());
    checkBeforeCompile_->setChecked(checkBeforeCompile);
    const Qt::WindowModality modality = overDialog ? Qt::ApplicationModal : Qt::NonModal;
    // A change of modality has no effect on a visible window, so it is hidden first and shown
    // again below. With the same modality it stays up without a flicker.
    if (windowModality() != modality) {
        hide();
        setWindowModality(modality);
    }
    show();
    // The window may already be open behind others, where show() alone would not bring it forward.
    raise();
    activateWindow();
}

}  // namespace vesk::app
