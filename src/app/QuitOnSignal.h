#pragma once

#include <QObject>

class QSocketNotifier;
class QWidget;

namespace vesk::app {

// Closes the main window when the process is asked to end (SIGTERM, SIGINT,
// SIGHUP), so that the window state is saved as on any ordinary exit.
class QuitOnSignal : public QObject {
    Q_OBJECT
public:
    explicit QuitOnSignal(QWidget* window);
    ~QuitOnSignal() override;

private:
    QWidget* window_;
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace vesk::app
