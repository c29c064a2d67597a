/*
 * Reads a past run's log from its packed file and shows it in colour, or unpacks it for an editor.
 * The work is split in two: read() and unpack() use the repository and touch no widgets, while
 * showPart() only draws the Part that read() returned. Between them, showReading() can put up a
 * placeholder. The page does not load anything itself; its two buttons call the functions given to
 * the constructor.
 */
#include "app/RunLogPage.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

#include "app/Bytes.h"
#include "app/LineColours.h"
#include "platform/Error.h"

namespace vesk::app {

namespace {

// The log's lines as a terminal shows them, the way the console reads
// output, each with its kind.
struct LogLines : console::LineAssembler::Sink {
    // The line is a view, so it is copied into a string to outlive the call. Its kind is worked
    // out once here and used later for the colour.
    void lineEnded(std::string_view line) override {
        lines.emplace_back(std::string{line}, console::lineKind(line));
    }
    std::vector<std::pair<std::string, console::LineKind>> lines;
};

QString sizeText(std::int64_t bytes) {
    return QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

}  // namespace

RunLogPage::Part RunLogPage::read(history::Repository& repository, std::int64_t id, bool whole) {
    Part part;
    const auto where = repository.logOf(id);
    // A log that unpacks to more than the run wrote is read no further.
    auto read = where ? history::readLog(where->file, whole ? kWholeLogCap : kLogTail,
                                         where->bytes.value_or(history::kOldLogCap))
                      : std::nullopt;
    // A run without a recorded log and a log that cannot be read end the same way, as gone.
    if (!read) {
        part.gone = true;
        return part;
    }
    // The recorded size comes first; the size reported by the read stands in when none was
    // recorded.
    part.bytes = where->bytes.value_or(read->bytes);
    LogLines lines;
    console::LineAssembler assembler(lines);
    assembler.feed(read->text);
    // Ends a last line that has no line break, which would otherwise be missing from the page.
    assembler.flush();
    part.lines = std::move(lines.lines);
    // The lines now hold the content, so the raw text is dropped instead of being carried along in
    // the Part.
    read->text.clear();
    part.read = std::move(*read);
    return part;
}

std::string RunLogPage::unpack(history::Repository& repository, std::int64_t id,
                               const std::string& folder) {
    const auto where = repository.logOf(id);
    if (!where)
        throw platform::Error("The log of this run is gone.");
    // "<name>.log.gz" unpacks to "vesk-<name>.log".
    std::string name = where->file.substr(where->file.find_last_of('/') + 1);
    // Cuts the three characters of ".gz", so "/logs/run7.log.gz" gives "vesk-run7.log". A path
    // without a slash works too: npos + 1 is 0, and the whole name is taken.
    name = "vesk-" + name.substr(0, name.size() - 3);
    // The parts are joined as they are, so the folder has to end with a slash.
    std::string target = folder + name;
    if (!history::unpackLog(where->file, target, where->bytes.value_or(history::kOldLogCap)))
        throw platform::Error("Cannot create file " + target);
    return target;
}

RunLogPage::RunLogPage(std::function<void()> showWhole, std::function<void()> openInEditor,
                       QWidget* parent)
    : QWidget(parent) {
    log_ = new QPlainTextEdit(this);
    log_->setAccessibleName("Log");
    log_->setReadOnly(true);
    // The text is only ever replaced by code, so an undo history would just use memory.
    log_->setUndoRedoEnabled(false);
    log_->setLineWrapMode(QPlainTextEdit::NoWrap);
    log_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    status_ = new QLabel(this);
    status_->setAccessibleName("Log status");
    status_->setWordWrap(true);
    showWhole_ = new QPushButton("Show the whole log", this);
    openLog_ = new QPushButton("Open in editor", this);
    openLog_->setAccessibleName("Open the log in the editor");
    connect(showWhole_, &QPushButton::clicked, this, std::move(showWhole));
    connect(openLog_, &QPushButton::clicked, this, std::move(openInEditor));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(log_, 1);
    auto* row = new QHBoxLayout;
    row->addWidget(status_, 1);
    row->addWidget(showWhole_);
    row->addWidget(openLog_);
    layout->addLayout(row);
}

void RunLogPage::clear() {
    log_->clear();
    status_->clear();
    // Both buttons stay off until showPart() decides what can be done with the log.
    showWhole_->setEnabled(false);
    openLog_->setEnabled(false);
}

void RunLogPage::showReading() {
    log_->setPlainText("Reading the log\u2026");
}

// The log as the console showed it: lines drawn as a terminal draws them,
// warnings and errors in their colours, runs of one kind at once.
void RunLogPage::showPart(const Part& part, bool canOpen) {
    log_->clear();
    status_->clear();
    if (part.gone) {
        log_->setPlainText("The log of this run is gone.");
        showWhole_->setEnabled(false);
        openLog_->setEnabled(false);
        return;
    }
    QTextCursor cursor(log_->document());
    // Groups all insertions into one edit, so the view is not laid out again for each run of
    // lines.
    cursor.beginEditBlock();
    QString chunk;
    auto chunkKind = console::LineKind::Plain;
    // Writes the collected lines in the colour of chunkKind and empties the chunk. Plain text gets
    // an empty format, so it does not take on the colour of the text before it.
    const auto insert = [&] {
        QTextCharFormat format;
        if (chunkKind != console::LineKind::Plain)
            format.setForeground(lineColour(chunkKind));
        cursor.insertText(chunk, format);
        chunk.clear();
    };
    for (size_t i = 0; i < part.lines.size(); ++i) {
        const auto kind = part.lines[i].second;
        // A change of kind writes out what was collected. Plain, Plain, Error, Plain makes three
        // insertions: two lines, one, and one.
        if (kind != chunkKind && !chunk.isEmpty())
            insert();
        chunkKind = kind;
        chunk += fromBytes(part.lines[i].first);
        // Line breaks go between lines only, so the page does not end with an empty one.
        if (i + 1 < part.lines.size())
            chunk += QChar('\n');
    }
    // The last run has no change of kind after it, so it is written here.
    insert();
    if (part.read.damaged || part.read.overCap) {
        chunkKind = console::LineKind::Error;
        // The remark starts on its own line, unless no line came before it.
        chunk = QString(part.lines.empty() ? "" : "\n") +
                (part.read.damaged ? "The rest of this log is damaged."
                                   : "This log file unpacks to more than the run wrote: it is "
                                     "damaged, and the rest is not shown.");
        insert();
    }
    cursor.endEditBlock();
    // A cut log holds the end of the run, so it opens there; a complete one opens at its start.
    log_->moveCursor(part.read.cut ? QTextCursor::End : QTextCursor::Start);

    const bool tooLong = part.bytes > kWholeLogCap;
    if (part.read.cut) {
        status_->setText("The log's last part; the whole log is " + sizeText(part.bytes) +
                         (tooLong ? ", too long to show here: open it in the editor." : "."));
    }
    // Offered only when something is missing and the whole log fits under the cap. Otherwise the
    // button would bring nothing new or a part again.
    showWhole_->setEnabled(part.read.cut && !tooLong);
    openLog_->setEnabled(canOpen);
}

}  // namespace vesk::app
