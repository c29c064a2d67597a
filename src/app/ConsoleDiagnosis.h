#pragma once

#include <QObject>
#include <cstdint>
#include <memory>
#include <string>

#include "diag/ProblemLog.h"
#include "diag/ProblemTable.h"

class QCheckBox;
class QTabWidget;

namespace vesk::app {

class CompileConsole;
class LeakWindow;
class LimitsView;
class ProblemsView;

// What the compile console says about why a run failed and how close the
// map is to the limits: the Problems list fed from the output as it comes,
// each step's counts, the stop at a serious warning, and the Limits table
// read from the .bsp after the BSP step. The serious marks and the stop are
// kept in the state file (vesk.ini, section "vesk").
class ConsoleDiagnosis : public QObject {
    Q_OBJECT

public:
    // tablePaths: the files of known problems, read in order.
    ConsoleDiagnosis(CompileConsole& console, std::string stateFile,
                     const std::vector<std::string>& tablePaths);
    ~ConsoleDiagnosis() override;

    ProblemsView* problems() const { return problems_; }
    LimitsView* limits() const { return limits_; }
    QCheckBox* stopAtSerious() const { return stopAtSerious_; }
    const diag::ProblemLog& log() const { return *log_; }
    // The run's problems, each in the step whose output held it; once the
    // run has ended, they are final. The history takes them from here.
    const std::vector<diag::ProblemRow>& settledRows();
    // The "Show the leak" action: the leak window of the last run's leak.
    void showLeak();
    // For the next run: the map it compiles and the copy of it taken before
    // (a version; empty when there is none). The leak is drawn on the copy,
    // since the map may be edited while the run goes.
    void setMapAsCompiled(std::string mapFile, std::string copy);
    LeakWindow* leakWindow() const { return leakWindow_; }

signals:
    // The Limits table has been filled (or says why it is not).
    void limitsShown();

private:
    void started();
    void line(std::size_t number, std::string_view text);
    int stepOfLine(std::size_t number) const;
    void finished();
    void markSerious(const std::string& kind, bool serious);
    std::string stepName(int step) const;
    void remember();

    CompileConsole& console_;
    std::string stateFile_;
    diag::ProblemTable table_;
    std::unique_ptr<diag::ProblemLog> log_;
    QTabWidget* tabs_;
    ProblemsView* problems_;
    LimitsView* limits_;
    QCheckBox* stopAtSerious_;
    LeakWindow* leakWindow_ = nullptr;
    // The map a run compiles and its copy taken before it: the next run's,
    // and the current one's.
    struct CompiledMap {
        std::string mapFile;
        std::string copy;
    };
    CompiledMap nextCompiled_;
    CompiledMap compiled_;
    std::int64_t runStarted_ = 0;  // when the run started, as a file stamp
    bool stoppedAtSerious_ = false;
    int run_ = 0;  // counts runs, so that a late limits read of an old run is dropped
};

}  // namespace vesk::app
