#pragma once

#include <QObject>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "checks/PreFlight.h"

class QWidget;

namespace vesk::app {

// Runs the checks before a compile on a worker thread, so that reading a big
// map and its WADs never holds up the window. While it waits, "Checking..."
// shows with a Cancel.
class CheckRunner : public QObject {
    Q_OBJECT

public:
    explicit CheckRunner(QObject* parent = nullptr);
    // Waits for the workers still running; each ends on its own, every read
    // being bounded.
    ~CheckRunner() override;
    CheckRunner(const CheckRunner&) = delete;
    CheckRunner& operator=(const CheckRunner&) = delete;

    // Runs the checks with the settings and the tool checks' answers taken
    // now, on this thread; the rest runs on a worker. The window goes on
    // drawing meanwhile; none when the user cancels.
    std::optional<checks::CheckResult> run(const checks::CheckSettings& settings,
                                           const checks::CheckSources& sources, QWidget* over);

signals:
    // A worker has finished run number `run`.
    void finished(std::uint64_t run);

private:
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    void joinFinished();

    std::vector<Worker> workers_;
    std::uint64_t runs_ = 0;
};

}  // namespace vesk::app
