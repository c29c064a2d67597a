/*
 * Lets the compile sequence drive one compile console through the RunConsole interface. Most calls
 * go straight on to the console. Starting a run first tells the console's diagnosis which map is
 * compiled, and the choice of a plan goes to the comparison with the last compile, whose answer
 * comes back later through a callback.
 */
#include "app/ConsolePort.h"

#include <QPointer>
#include <utility>

#include "app/CompileConsole.h"
#include "app/CompileHistory.h"
#include "app/ConsoleDiagnosis.h"
#include "app/OnlyWhatChanged.h"
#include "app/QtServices.h"

namespace vesk::app {

namespace {

// Whatever is neither of the two shorter plans leaves the switch and becomes Full, so an
// unexpected value costs time but skips no step.
handlers::RunPlan runPlanOf(history::Plan plan) {
    switch (plan) {
        case history::Plan::EntitiesOnly:
            return handlers::RunPlan::EntitiesOnly;
        case history::Plan::CopyOnly:
            return handlers::RunPlan::CopyOnly;
        case history::Plan::Full:
            break;
    }
    return handlers::RunPlan::Full;
}

}  // namespace

ConsolePort::ConsolePort(CompileConsole& console, std::string runner, CompileHistory& history,
                         OnlyWhatChanged& changed)
    : QObject(&console),
      console_(console),
      runner_(std::move(runner)),
      history_(history),
      changed_(changed) {}

bool ConsolePort::running() const {
    return console_.running();
}

void ConsolePort::showError(const std::string& text) {
    showErrorBox(&console_, text);
}

bool ConsolePort::start(const handlers::ConsoleStart& run) {
    // Done before the start, so that the diagnosis knows the map once the run is going. A console
    // without a diagnosis still runs.
    if (auto* diagnosis = console_.findChild<ConsoleDiagnosis*>())
        diagnosis->setMapAsCompiled(run.mapFile, run.mapAsCompiled);
    console_.setHalfLifeFolder(run.halfLifeFolder);
    return console_.start(runner_, run.batch, run.folder, run.logPath, run.mapName);
}

void ConsolePort::addNote(const std::string& text) {
    console_.addNote(text);
}

void ConsolePort::addNoteAtEnd(const std::string& text) {
    // The connection ends after one run; without that, the note would come back after each later
    // run of the same console.
    connect(
        &console_, &CompileConsole::finished, this,
        [console = QPointer<CompileConsole>(&console_), text] {
            if (console)
                console->addNote(text);
        },
        Qt::SingleShotConnection);
}

void ConsolePort::bringToFront() {
    console_.show();
    console_.raise();
    console_.activateWindow();
}

void ConsolePort::choosePlan(const std::string& mapFile, const std::string& batch,
                             const std::string& toolsFolder,
                             std::function<void(const handlers::PlanChoice&)> then) {
    // The sequence asks only once the history can be reached.
    history::Recorder* recorder = history_.recorder();
    // then is not called in this case: the caller gets no answer, not a Full plan.
    if (recorder == nullptr)
        return;
    changed_.plan(*recorder, console_, mapFile, batch, toolsFolder,
                  [where = QPointer<CompileConsole>(&console_),
                   then = std::move(then)](const OnlyWhatChanged::Choice& c) {
                      // The comparison may answer after the console was closed; the answer is then
                      // dropped.
                      if (where)
                          then({runPlanOf(c.plan), c.note, c.snapshot});
                  });
}

}  // namespace vesk::app
