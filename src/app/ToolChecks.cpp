/*
 * Finds out which options the installed tools reject and marks the matching controls in the main
 * window. A look begins in refresh, which rebuilds the queue of programs to probe, starts one and
 * applies the marks already known. The worker thread posts its result back to probed, which stores
 * it, starts the next program and applies the marks again. Queue, cache and saved looks are
 * touched only on the object's own thread and need no lock; the atomic cancel_ is the one flag
 * shared with the worker.
 */
#include "app/ToolChecks.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>

#include "app/Bytes.h"
#include "app/MainWidgets.h"
#include "app/TformMain.h"
#include "platform/ProgramLookup.h"
#include "probe/ToolProbe.h"

namespace vesk::app {

namespace {

// A change seldom comes alone (a folder typed letter by letter, a program
// copied in several writes): the look waits until they have settled.
constexpr int kSettleMs = 150;

}  // namespace

ToolChecks::ToolChecks(TformMain& window, core::Session& session, bool automatic)
    : window_(window), session_(session), automatic_(automatic) {
    // Each start() begins the wait anew, so changes at 0, 100 and 200 ms lead to one refresh at
    // about 350 ms.
    again_.setSingleShot(true);
    again_.setInterval(kSettleMs);
    connect(&again_, &QTimer::timeout, this, &ToolChecks::refresh);
    // Without automatic, no signal, event filter or first look is set up, and the timer is never
    // started from here.
    if (!automatic)
        return;
    const auto later = [this] { again_.start(); };
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, later);
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, later);
    if (auto* tools = qobject_cast<QLineEdit*>(window_.control(controls::edTools)))
        connect(tools, &QLineEdit::textChanged, this, later);
    // Browsing to a folder and retrieving settings change the tools folder;
    // the ZHLT switch changes the tool names.
    for (const core::ControlInfo& c :
         {core::ControlInfo{controls::btnToolsDir}, core::ControlInfo{controls::btnRetrieve},
          core::ControlInfo{controls::btnZHLT}}) {
        if (auto* button = qobject_cast<QAbstractButton*>(window_.control(c))) {
            // toggled also fires when code changes the button's state, while clicked needs a
            // press; a checkable button is therefore followed by its state.
            const auto signal =
                button->isCheckable() ? &QAbstractButton::toggled : &QAbstractButton::clicked;
            connect(button, signal, this, later);
        }
    }
    window_.installEventFilter(this);
    // The first look comes once the window is up, never during start-up.
    QTimer::singleShot(0, this, &ToolChecks::refresh);
}

// The flag is raised before the join so that a running probe can end early. The join itself is
// required: the worker uses this object, and destroying a joinable std::thread terminates the
// program.
ToolChecks::~ToolChecks() {
    cancel_ = true;
    if (worker_.joinable())
        worker_.join();
}

// Activation catches changes made while another window was in front. The event is only observed
// and goes on to the window.
bool ToolChecks::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &window_ && event->type() == QEvent::WindowActivate)
        again_.start();
    return QObject::eventFilter(watched, event);
}

// Loads the file at most once. While the program folder is still empty nothing is marked as
// loaded, so a later call tries again.
void ToolChecks::loadCache() {
    if (cacheLoaded_ || session_.programDir.empty())
        return;
    cache_.load(session_.programDir + probe::kCacheFileName);
    cacheLoaded_ = true;
}

void ToolChecks::refresh() {
    loadCache();
    const std::string folder = session_.form.text(controls::edTools);
    // Only the programs the window names now wait: a folder left before its
    // programs were probed costs no runs.
    queue_.clear();
    for (probe::ProbeJob& job : probe::probesToRun(folder, session_.toolNames,
                                                   platform::searchPathFromEnvironment(), cache_)) {
        // The program being probed now is not in the cache yet and would otherwise run twice. With
        // no probe running, running_ is empty, equals no key, and every job is queued.
        if (running_ != job.key)
            queue_.push_back(std::move(job));
    }
    startNext();
    applyMarks();
}

// Keeps to one probe at a time: running_ is set here and cleared in probed, which calls back for
// the next job.
void ToolChecks::startNext() {
    if (running_ || queue_.empty())
        return;
    probe::ProbeJob job = std::move(queue_.front());
    queue_.erase(queue_.begin());
    running_ = job.key;
    // Assigning to a std::thread that is still joinable would terminate the program.
    if (worker_.joinable())
        worker_.join();
    worker_ = std::thread([this, job = std::move(job)] {
        probe::ProbeLimits limits;
        limits.run.cancel = &cancel_;
        const std::optional<probe::Capabilities> caps =
            probe::probeProgram(job.program, job.key, job.offered, limits);
        // The queued call moves the result to this object's thread, where cache and widgets may be
        // touched. Key and result are captured by value because the job ends with the worker.
        QMetaObject::invokeMethod(
            this, [this, key = job.key, caps] { probed(key, caps); }, Qt::QueuedConnection);
    });
}

// The worker posts this call as its last step, so the join is brief. running_ must be cleared
// before startNext, which does nothing while it is set. Without a result nothing is stored, but
// the queue still moves on.
void ToolChecks::probed(const probe::ProgramKey& key, std::optional<probe::Capabilities> caps) {
    if (worker_.joinable())
        worker_.join();
    if (running_ == key)
        running_.reset();
    if (caps) {
        cache_.store(std::move(*caps));
        // A cache that cannot be written costs a probe at the next start, no more.
        if (!session_.programDir.empty())
            cache_.save(session_.programDir + probe::kCacheFileName);
    }
    startNext();
    applyMarks();
}

// Works out the full set of marks first, then compares it with saved_, so that a widget no longer
// wanted gets its old look back.
void ToolChecks::applyMarks() {
    const std::string folder = session_.form.text(controls::edTools);
    const auto found =
        probe::lookUpTools(folder, session_.toolNames, platform::searchPathFromEnvironment());
    std::unordered_map<QWidget*, QString> wanted;
    QStringList watched;
    if (!folder.empty())
        watched.push_back(fromBytes(folder));
    for (size_t tool = 0; tool < probe::kToolCount; ++tool) {
        if (!found[tool].program)
            continue;
        // Watched even before it is probed, so that replacing an unknown program also leads to a
        // new look.
        watched.push_back(fromBytes(found[tool].program->path));
        const probe::Capabilities* caps = probe::knownCapabilities(found[tool], cache_);
        if (caps == nullptr)
            continue;
        const QString text = "Not accepted by " + fromBytes(found[tool].program->path);
        for (const compile::OptionRow& row : probe::toolRows(tool)) {
            if (!caps->rejects(probe::optionName(row)))
                continue;
            std::vector<core::ControlInfo> shown{row.control};
            // One ambient option is spread over three edits, so a rejection marks all three.
            if (row.kind == compile::OptionKind::Ambient)
                shown = {controls::edRed, controls::edGreen, controls::edBlue};
            for (const core::ControlInfo& c : shown) {
                QWidget* widget = window_.control(c);
                if (widget == nullptr)
                    continue;
                wanted[widget] = text;
                // An edit's caption is its label.
                for (auto* label : window_.findChildren<QLabel*>()) {
                    if (label->buddy() == widget)
                        wanted[label] = text;
                }
            }
        }
    }
    // Gathered first because unmark erases from saved_, which would invalidate the iterator of a
    // loop over it.
    std::vector<QWidget*> stale;
    for (const auto& [widget, saved] : saved_) {
        if (!wanted.contains(widget))
            stale.push_back(widget);
    }
    for (QWidget* widget : stale)
        unmark(widget);
    // Widgets already marked are included, since the path in the text may have changed.
    for (const auto& [widget, text] : wanted)
        mark(widget, text);
    watch(watched);
    emit marksApplied();
}

void ToolChecks::mark(QWidget* widget, const QString& text) {
    // Saved only at the first mark; a second save would record the warning look as the original.
    if (!saved_.contains(widget))
        saved_[widget] = {widget->palette(), widget->toolTip(), widget->accessibleDescription()};
    setColour(widget, kNotAccepted);
    widget->setToolTip(text);
    widget->setAccessibleDescription(text);
}

// Dropping the entry lets the next mark save the widget's look afresh.
void ToolChecks::unmark(QWidget* widget) {
    const auto it = saved_.find(widget);
    if (it == saved_.end())
        return;
    widget->setPalette(it->second.palette);
    widget->setToolTip(it->second.toolTip);
    widget->setAccessibleDescription(it->second.description);
    saved_.erase(it);
}

void ToolChecks::watch(const QStringList& paths) {
    if (!automatic_)
        return;
    QStringList present;
    for (const QString& path : paths) {
        if (QFileInfo::exists(path))
            present.push_back(path);
    }
    // A replaced file drops out of the watch: it is set again each time.
    QStringList old = watcher_.files() + watcher_.directories();
    if (old == present)
        return;
    if (!old.isEmpty())
        watcher_.removePaths(old);
    if (!present.isEmpty())
        watcher_.addPaths(present);
}

// Loads the cache itself, as it may be called before the first refresh.
std::vector<std::string> ToolChecks::preflightProblems() {
    loadCache();
    return probe::preflightProblems(probe::toolSetup(session_), cache_,
                                    platform::searchPathFromEnvironment());
}

std::string ToolChecks::report() {
    loadCache();
    return probe::toolReport(probe::toolSetup(session_), cache_,
                             platform::searchPathFromEnvironment());
}

}  // namespace vesk::app
