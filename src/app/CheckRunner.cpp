/*
 * Runs the checks on a worker thread while the caller waits in a nested event loop behind a modal
 * progress dialog. run() gives the worker copies of its input and shares with it a result slot and
 * a done flag, owned jointly so that a cancelled worker can still finish. Such a worker stays in
 * workers_ until a later run() or the destructor joins it.
 */
#include "app/CheckRunner.h"

#include <QEventLoop>
#include <QProgressDialog>

namespace vesk::app {

CheckRunner::CheckRunner(QObject* parent) : QObject(parent) {}

CheckRunner::~CheckRunner() {
    for (Worker& worker : workers_)
        worker.thread.join();
}

void CheckRunner::joinFinished() {
    std::erase_if(workers_, [](Worker& worker) {
        if (!worker.done->load())
            return false;
        // Only the worker's last signal is left once done is set, so this join is short. Erasing a
        // thread that is still joinable would end the program.
        worker.thread.join();
        return true;
    });
}

std::optional<checks::CheckResult> CheckRunner::run(const checks::CheckSettings& settings,
                                                    const checks::CheckSources& sources,
                                                    QWidget* over) {
    joinFinished();
    // The tool checks read the window's probe cache: they are asked here.
    std::vector<std::string> toolProblems;
    std::string toolReport;
    if (sources.toolProblems)
        toolProblems = sources.toolProblems();
    if (sources.toolReport)
        toolReport = sources.toolReport();

    const std::uint64_t run = ++runs_;
    auto result = std::make_shared<std::optional<checks::CheckResult>>();
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread thread([this, run, settings, toolProblems, toolReport, result, done] {
        checks::CheckSources answered;
        answered.toolProblems = [&toolProblems] { return toolProblems; };
        answered.toolReport = [&toolReport] { return toolReport; };
        *result = checks::runChecks(settings, answered);
        done->store(true);
        // Queued: the slot runs on the window's thread. The runner outlives
        // the worker (its destructor joins it).
        emit finished(run);
    });
    workers_.push_back({std::move(thread), done});

    QProgressDialog progress("Checking...", "Cancel", 0, 0, over);
    progress.setWindowTitle("VESK");
    progress.setObjectName("checking");
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    QEventLoop loop;
    bool cancelled = false;
    // A worker cancelled earlier may finish during this wait; its number differs, so it does not
    // end the loop.
    connect(this, &CheckRunner::finished, &loop, [&loop, run](std::uint64_t which) {
        if (which == run)
            loop.quit();
    });
    connect(&progress, &QProgressDialog::canceled, &loop, [&loop, &cancelled] {
        cancelled = true;
        loop.quit();
    });
    // The worker sets done before it emits. When done is already true, its signal may have gone
    // out before the connection above, and the loop could wait for ever.
    if (!done->load()) {
        progress.show();
        loop.exec();
    }
    if (cancelled)
        return std::nullopt;
    // The worker set the result before it said it was done.
    return std::move(*result);
}

}  // namespace vesk::app
