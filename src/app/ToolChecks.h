#pragma once

#include <QColor>
#include <QFileSystemWatcher>
#include <QObject>
#include <QPalette>
#include <QString>
#include <QTimer>
#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "core/Session.h"
#include "probe/ToolCache.h"
#include "probe/ToolCheck.h"

class QWidget;

namespace vesk::app {

class TformMain;

// The caption colour of an option the found tool does not accept; unlike the
// ZHLT blue, it is a warning.
inline const QColor kNotAccepted(200, 90, 0);

// What the installed tools accept, kept up to date for the main window. The
// tools are looked up as the batch runner will find them; each program not
// yet known (by path, size and stamp) is probed on a thread of its own, one
// program at a time, and the results go to the cache file in the program
// folder. Every option control whose option the found tool rejects is
// marked: a warning colour, and "Not accepted by <program>" as its tooltip
// and accessible description. The marks follow the tools folder, the tool
// names and the programs themselves.
class ToolChecks : public QObject {
    Q_OBJECT
public:
    // automatic: look again by itself (after start-up, when the tools folder
    // is edited or browsed to, when settings are retrieved, when ZHLT is
    // switched, when the window is activated, when a program or the tools
    // folder changes); otherwise only on refresh().
    ToolChecks(TformMain& window, core::Session& session, bool automatic);
    ~ToolChecks() override;
    ToolChecks(const ToolChecks&) = delete;
    ToolChecks& operator=(const ToolChecks&) = delete;

    // Looks the tools up again, marks what is known and starts the probes
    // still to make. Cheap: it runs no program itself.
    void refresh();

    // The problems of the tools the compile will run, one line each (see
    // probe::preflightProblems); what is not probed yet is not a problem.
    std::vector<std::string> preflightProblems();
    // The full report on all four tools.
    std::string report();

    // True while a probe runs or waits.
    bool busy() const { return running_ || !queue_.empty(); }

signals:
    // The marks were applied again (after a refresh or a probe's result).
    void marksApplied();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Saved {
        QPalette palette;
        QString toolTip;
        QString description;
    };

    void loadCache();
    void startNext();
    void probed(const probe::ProgramKey& key, std::optional<probe::Capabilities> caps);
    void applyMarks();
    void mark(QWidget* widget, const QString& text);
    void unmark(QWidget* widget);
    void watch(const QStringList& paths);

    TformMain& window_;
    core::Session& session_;
    bool automatic_;
    probe::CapabilityCache cache_;
    bool cacheLoaded_ = false;
    std::vector<probe::ProbeJob> queue_;
    std::optional<probe::ProgramKey> running_;
    std::thread worker_;
    std::atomic<bool> cancel_{false};
    QFileSystemWatcher watcher_;
    QTimer again_;  // gathers the reasons to look again into one refresh
    std::unordered_map<QWidget*, Saved> saved_;  // marked widgets as they were
};

}  // namespace vesk::app
