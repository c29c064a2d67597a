#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

namespace vesk::app {

// Ends the program the ordinary way when the process is asked to end
// (SIGTERM, SIGINT, SIGHUP), so that the window state is saved as on any
// exit. The handlers are in place from construction on; a signal that comes
// before the event loop runs is acted on once it does.
class QuitOnSignal : public QObject {
    Q_OBJECT
public:
    explicit QuitOnSignal(std::function<void()> quit, QObject* parent = nullptr);
    ~QuitOnSignal() override;

private:
    std::function<void()> quit_;
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace vesk::app
