/*
 * Takes a written batch through to a started run. run sends it straight to the queue's console
 * when queued_ is set; otherwise the checks come first, then the caller's terminal or startIn.
 * startIn settles the plan, at once or through choosePlan's callback, and launch writes the plan's
 * own batch, takes a version, begins the record and starts the console, in that order. queued_ and
 * fullOnce_ hold for the length of one COMPILE press and steer the run made inside it.
 */
#include "handlers/CompileSequence.h"

#include <exception>
#include <utility>

#include "compile/CompileBatch.h"
#include "compile/Launch.h"
#include "platform/FileSystem.h"
#include "versions/TakeVersion.h"
#include "versions/VersionStore.h"

namespace vesk::handlers {

namespace {

constexpr const char* kStillRunning = "A compile is still running. Stop it first.";

}  // namespace

CompileSequence::CompileSequence(core::Session& session, CompileSteps& steps)
    : session_(session), steps_(steps) {}

bool CompileSequence::run(const std::string& batch, const std::string& folder,
                          const std::string& mapFile) {
    if (queued_ != nullptr) {
        startIn(*queued_, batch, folder, mapFile);
        return true;
    }
    const bool terminal = steps_.runsInTerminal();
    // A cancel counts as handled: false here would have the launcher open a terminal for the batch
    // the user just refused.
    if (!preFlight())
        return true;
    if (terminal)
        return false;
    startIn(steps_.mainConsole(), batch, folder, mapFile);
    return true;
}

bool CompileSequence::preFlight() {
    if (!steps_.checksBeforeCompiling())
        return true;
    switch (steps_.runChecks()) {
        case CheckFound::Cancelled:
            return false;
        case CheckFound::Nothing:
            return true;
        case CheckFound::Problems:
            break;
    }
    const ProblemsAnswer answer = steps_.askAboutProblems();
    // The tick is kept whichever way the user answers, so cancelling this compile can still turn
    // the check off for later ones.
    if (answer.dontCheckAgain)
        steps_.stopCheckingBeforeCompiling();
    return answer.compile;
}

bool CompileSequence::compileQueued(const std::string& map, RunConsole& console) {
    const std::string previous = session_.form.text(controls::edMAP);
    // run reads queued_ while btnCompileClick is working, so it is set before the press and
    // cleared after it. Catching the exception below lets the clearing and the return of the old
    // map text happen after a failed compile too.
    queued_ = &console;
    session_.form.setText(controls::edMAP, map);
    bool started = true;
    try {
        compile::btnCompileClick(session_);
    } catch (const std::exception& e) {
        steps_.showError(e.what());
        started = false;
    }
    queued_ = nullptr;
    session_.form.setText(controls::edMAP, previous);
    // startIn and launch show their errors in the console and return normally, so a missing
    // exception does not prove a start; the console is asked.
    return started && console.running();
}

void CompileSequence::compileInFull(const std::function<void()>& press) {
    fullOnce_ = true;
    press();
    fullOnce_ = false;
}

// The first reason that applies is the one given. startIn sets it between "Full compile: " and a
// full stop, so the texts start as mid-sentence and end without one.
std::string CompileSequence::whyFullOnly() const {
    if (!session_.form.checked(controls::btnGenBAT))
        return "the batch is written by hand (\"Generate BAT File\" is off)";
    if (session_.form.checked(controls::btnOnlyents))
        return "CSG's -onlyents is on in the options";
    if (!session_.form.checked(controls::btnQCSG))
        return "CSG is not in the batch";
    return {};
}

void CompileSequence::startIn(RunConsole& console, const std::string& batch,
                              const std::string& folder, const std::string& mapFile) {
    if (console.running()) {
        console.showError(kStillRunning);
    } else if (!steps_.onlyWhatChangedTicked() || fullOnce_ || queued_ != nullptr) {
        // An empty choice means the Full plan with no note. Queued maps and "Compile again" come
        // this way even when the box is ticked.
        launch(console, batch, folder, mapFile, {});
    } else if (const std::string why = whyFullOnly(); !why.empty()) {
        launch(console, batch, folder, mapFile, {RunPlan::Full, "Full compile: " + why + ".", {}});
    } else if (steps_.historyReachable()) {
        // The other plans' batches follow the window as COMPILE found it.
        try {
            onlyentsBatch_ = compile::onlyentsBatch(session_);
            copyBatch_ = compile::copyBatch(session_);
        } catch (const std::exception& e) {
            console.showError(e.what());
            return;
        }
        const std::string bytes = platform::fs::readFile(batch).value_or(std::string{});
        // The callback can run after startIn has returned, so it holds its own copies of the
        // strings. The console is held by reference, which works because choosePlan drops the
        // callback once the console has gone.
        console.choosePlan(mapFile, bytes, session_.form.text(controls::edTools),
                           [this, &console, batch, folder, mapFile](const PlanChoice& choice) {
                               launch(console, batch, folder, mapFile, choice);
                           });
    } else {
        launch(console, batch, folder, mapFile,
               {RunPlan::Full,
                "Full compile: the history needs the program's folder, and there is none.",
                {}});
    }
    console.bringToFront();
}

void CompileSequence::launch(RunConsole& console, const std::string& fullBatch,
                             const std::string& folder, const std::string& mapFile,
                             const PlanChoice& choice) {
    // Asked again here because another run may have begun while the user was still choosing a
    // plan.
    if (console.running()) {
        console.showError(kStillRunning);
        return;
    }
    std::string started = fullBatch;
    if (choice.plan != RunPlan::Full) {
        // A batch of its own beside vesk.bat, which stays as COMPILE wrote it.
        const std::string own =
            choice.plan == RunPlan::EntitiesOnly ? "vesk-onlyents.bat" : "vesk-copy.bat";
        // "/maps/vesk.bat" keeps "/maps/" and becomes "/maps/vesk-copy.bat". Without a slash, npos
        // + 1 wraps to 0 and only the new name is left.
        started = fullBatch.substr(0, fullBatch.find_last_of('/') + 1) + own;
        const std::string& text =
            choice.plan == RunPlan::EntitiesOnly ? onlyentsBatch_ : copyBatch_;
        if (!platform::fs::writeFileAtomic(started, text)) {
            console.showError("Cannot create file " + started);
            return;
        }
    }
    ConsoleStart run;
    run.batch = started;
    run.folder = folder;
    run.mapFile = mapFile;
    run.mapName = mapFile.substr(mapFile.find_last_of("/\\") + 1);
    run.logPath = folder;
    if (!run.logPath.empty() && run.logPath.back() != '/')
        run.logPath += '/';
    run.logPath += "vesk.log";
    // The version is taken first, so that the record names the copy of the
    // map the run compiles; a version that fails is said, and the run goes on.
    if (steps_.takeVersionBeforeCompiling() && session_.form.checked(controls::btnVC)) {
        try {
            versions::btnVCUpdateClick(session_);
        } catch (const std::exception& e) {
            console.showError(e.what());
        }
    }
    // This comes before recordedVersion, which answers for the record begun here.
    steps_.beginRecord({started, mapFile, run.logPath, choice.plan, fullBatch, choice.reading});
    // The copy of the map the run compiles, which the leak is drawn on.
    if (const std::optional<int> version = steps_.recordedVersion())
        run.mapAsCompiled = versions::VersionStore::ofMapFile(session_, mapFile).mapFile(*version);
    run.halfLifeFolder = compile::halfLifeFolder(session_);
    if (console.start(run) && !choice.note.empty()) {
        console.addNote(choice.note);
        console.addNoteAtEnd(choice.note);
    }
}

}  // namespace vesk::handlers
