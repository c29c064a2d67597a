/*
 * Turns the output of a compile console into a list of problems, counts per step, a table of
 * limits and a view of the leak. The console drives it: started() resets the state for a run,
 * line() files each output line as it comes, and finished() settles the rows into their steps
 * before it counts them. The .bsp is then read on a worker thread, and the result returns to the
 * window's thread, where run_ tells whether it is still wanted. The serious marks live in log_,
 * are carried from run to run and are written to the state file when they change.
 */
#include "app/ConsoleDiagnosis.h"

#include <QApplication>
#include <QCheckBox>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QThreadPool>
#include <chrono>
#include <utility>

#include "app/CompileConsole.h"
#include "app/LeakWindow.h"
#include "app/LimitsView.h"
#include "app/ProblemsView.h"
#include "diag/BspReader.h"
#include "platform/FileSystem.h"
#include "platform/IniFile.h"
#include "platform/MapFiles.h"
#include "settings/StateFile.h"

namespace vesk::app {

namespace {

using settings::kProgramSection;
constexpr const char* kSeriousKey = "SeriousProblems";
constexpr const char* kStopKey = "StopAtSeriousWarning";

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace

// The console is the QObject parent and so owns this object. table_ must be initialised before
// log_, which is built from it; the order of the members in the class ensures that.
ConsoleDiagnosis::ConsoleDiagnosis(CompileConsole& console, std::string stateFile,
                                   const std::vector<std::string>& tablePaths)
    : QObject(&console),
      console_(console),
      stateFile_(std::move(stateFile)),
      table_(diag::loadProblemTables(tablePaths)),
      log_(std::make_unique<diag::ProblemLog>(table_)) {
    ProblemsView::Hooks hooks;
    hooks.stepName = [this](int step) { return stepName(step); };
    hooks.showLine = [this](std::size_t number) { return console_.showLine(number); };
    hooks.markSerious = [this](const std::string& kind, bool serious) {
        markSerious(kind, serious);
    };
    tabs_ = new QTabWidget;
    tabs_->setAccessibleName("Diagnosis");
    problems_ = new ProblemsView(std::move(hooks), tabs_);
    limits_ = new LimitsView(tabs_);
    tabs_->addTab(problems_, "Problems");
    tabs_->addTab(limits_, "Limits");
    console_.addBelowOutput(tabs_);

    stopAtSerious_ = new QCheckBox("Also stop at a warning I mark as serious");
    stopAtSerious_->setToolTip(
        "Stops the run at a problem whose kind you marked with \"Treat as serious\" in the "
        "Problems list");
    console_.addCheckBox(stopAtSerious_);
    // Loaded before toggled is connected below, so that restoring the tick does not write the file
    // straight back.
    if (!stateFile_.empty()) {
        platform::IniFile ini{stateFile_};
        stopAtSerious_->setChecked(ini.readBool(kProgramSection, kStopKey, false));
        log_->setSerious(diag::splitKinds(ini.readString(kProgramSection, kSeriousKey, "")));
    }
    connect(stopAtSerious_, &QCheckBox::toggled, this, [this] { remember(); });

    auto* show = new QPushButton("Show the leak");
    show->setToolTip("Draw the map and the leak's path from its entity to the void");
    connect(show, &QPushButton::clicked, this, [this] { showLeak(); });
    console_.addLeakButton(show);

    console_.setLineHook([this](std::size_t number, std::string_view text) { line(number, text); });
    connect(&console_, &CompileConsole::started, this, &ConsoleDiagnosis::started);
    connect(&console_, &CompileConsole::finished, this, &ConsoleDiagnosis::finished);
}

ConsoleDiagnosis::~ConsoleDiagnosis() = default;

std::string ConsoleDiagnosis::stepName(int step) const {
    const auto& steps = console_.model().steps();
    if (step < 0 || static_cast<std::size_t>(step) >= steps.size())
        return {};
    return steps[static_cast<std::size_t>(step)].name;
}

// Must be called before the run starts: started() takes the pair over and leaves an empty one, so
// a run without this call does not inherit the copy of an earlier map.
void ConsoleDiagnosis::setMapAsCompiled(std::string mapFile, std::string copy) {
    nextCompiled_ = {std::move(mapFile), std::move(copy)};
}

void ConsoleDiagnosis::started() {
    ++run_;
    compiled_ = std::exchange(nextCompiled_, {});
    // Nanoseconds since the epoch, because showLeak() compares this with the map's modification
    // stamp.
    runStarted_ = std::chrono::duration_cast<std::chrono::nanoseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
    // The marks belong to the user and not to the run, so they are moved into the new log.
    auto serious = log_->serious();
    log_ = std::make_unique<diag::ProblemLog>(table_);
    log_->setSerious(std::move(serious));
    stoppedAtSerious_ = false;
    problems_->clear();
    limits_->clear("The limits show after a BSP step that worked.");
}

int ConsoleDiagnosis::stepOfLine(std::size_t number) const {
    int step = -1;
    const auto& steps = console_.model().steps();
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (steps[i].startedMs >= 0 && steps[i].firstLine <= number)
            step = static_cast<int>(i);
    }
    return step;
}

void ConsoleDiagnosis::line(std::size_t number, std::string_view text) {
    // The step is a first guess: the console may read a step's first output
    // before the runner's word that it started. The end of the run puts
    // every row in its step.
    const int step = stepOfLine(number);
    const diag::ProblemRow* row = log_->add(text, step, number);
    if (step >= 0) {
        const diag::ProblemCounts counts = log_->counts(step);
        if (counts.warnings + counts.errors > 0 && row != nullptr)
            console_.setStepNote(step, qs(diag::countsText(counts)));
    }
    if (row == nullptr)
        return;
    problems_->add(*row);
    // The flag and the note are set before stop(), so lines still arriving do not stop the run
    // again and finished() leaves the note in place.
    if (row->serious && stopAtSerious_->isChecked() && console_.running() && !stoppedAtSerious_) {
        stoppedAtSerious_ = true;
        problems_->setNote("Stopped at a problem marked serious: " + qs(row->problem.message));
        console_.stop();
    }
}

void ConsoleDiagnosis::finished() {
    problems_->setSteps(settledRows());
    const auto& steps = console_.model().steps();
    // Rewrites the note of each step, even one without problems, since a count shown during the
    // run may have stood at the wrong step.
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const diag::ProblemCounts counts = log_->counts(static_cast<int>(i));
        console_.setStepNote(static_cast<int>(i), qs(diag::countsText(counts)));
    }
    if (log_->dropped() > 0 && !stoppedAtSerious_)
        problems_->setNote(QString("%1 more problems are counted but not listed.")
                               .arg(static_cast<qulonglong>(log_->dropped())));
    const std::string bsp = diag::compiledBsp(steps);
    if (bsp.empty()) {
        limits_->clear("The limits show after a BSP step that worked.");
        emit limitsShown();
        return;
    }
    limits_->clear("Reading " + qs(bsp) + " ...");
    // Read on a worker: a large map on a slow disk must not hold the window.
    QPointer<ConsoleDiagnosis> self(this);
    const int run = run_;
    // The worker uses only its copies of the path and run number. The result is posted to qApp,
    // which does not depend on this object still existing; self is tested once back on the
    // window's thread.
    QThreadPool::globalInstance()->start([self, run, bsp] {
        const diag::BspRead read = diag::readBspFile(bsp);
        QMetaObject::invokeMethod(
            qApp,
            [self, run, bsp, read] {
                // If run 3's read arrives after run 4 has started, 3 differs from 4 and the result
                // is dropped without a signal.
                if (self == nullptr || self->run_ != run)
                    return;
                if (read.error.empty())
                    self->limits_->showRows(qs(bsp), diag::limitRows(read.counts));
                else
                    self->limits_->clear(qs("Cannot read " + bsp + ": " + read.error));
                emit self->limitsShown();
            },
            Qt::QueuedConnection);
    });
}

// The rows belong to log_, so the reference holds only until started() replaces the log for the
// next run.
const std::vector<diag::ProblemRow>& ConsoleDiagnosis::settledRows() {
    // Every line is in, and every step's first line known: the rows get
    // their steps again, and each step its counts.
    log_->resolveSteps([this](std::size_t number) { return stepOfLine(number); });
    return log_->rows();
}

void ConsoleDiagnosis::showLeak() {
    const auto& leak = console_.model().leak();
    if (!leak)
        return;
    // A point file "maps/box.pts" gives the stem "maps/box" and so the map "maps/box.map". With
    // another kind of name, the stem comes from the step that leaked, if one is known.
    std::string stem = leak->pointFile;
    if (stem.size() > 4 && stem.ends_with(".pts"))
        stem.resize(stem.size() - 4);
    else if (leak->step >= 0)
        stem = console_.model().steps()[static_cast<std::size_t>(leak->step)].stem;
    const std::string map = stem + ".map";
    // The plan reads the copy taken before the compile when there is one for
    // this map; otherwise the map as it is now, and when that has changed
    // since the run started, the user is told.
    std::string copy;
    // The copy counts only if it was taken of this very map: its path without the last four
    // characters must equal the stem.
    if (!compiled_.copy.empty() && platform::withoutLastFour(compiled_.mapFile) == stem &&
        platform::fs::fileExists(compiled_.copy))
        copy = compiled_.copy;
    QString note;
    // Without a readable stamp no change is claimed and the note stays empty.
    if (const auto stamp = console::modifiedAt(map); stamp && *stamp > runStarted_) {
        note =
            copy.empty()
                ? QString("The map has changed since the compile; the plan shows it as it is now.")
                : qs("The map has changed since the compile; the plan shows " +
                     copy.substr(copy.find_last_of('/') + 1) + ", the version taken before it.");
    }
    std::optional<diag::Vec3> start;
    QString startName;
    if (leak->place) {
        start = pointOfText(leak->place->position);
        startName = qs(leak->place->entity);
    }
    if (leakWindow_ == nullptr)
        leakWindow_ = new LeakWindow(&console_);
    leakWindow_->showLeak(map, leak->pointFile, start, startName, note, copy);
    leakWindow_->show();
    leakWindow_->raise();
}

// The log is changed first, because remember() writes the marks it reads back from there.
void ConsoleDiagnosis::markSerious(const std::string& kind, bool serious) {
    log_->markSerious(kind, serious);
    problems_->showSerious(kind, serious);
    remember();
}

void ConsoleDiagnosis::remember() {
    if (stateFile_.empty())
        return;
    try {
        platform::IniFile ini{stateFile_};
        ini.writeBool(kProgramSection, kStopKey, stopAtSerious_->isChecked());
        ini.writeString(kProgramSection, kSeriousKey, diag::joinKinds(log_->serious()));
    } catch (const std::exception& e) {
        // The marks hold for this session all the same.
        problems_->setNote(qs(std::string("The marks cannot be kept: ") + e.what()));
    }
}

}  // namespace vesk::app
