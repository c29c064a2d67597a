#pragma once

#include <QObject>
#include <string>

#include "handlers/RunConsole.h"

namespace vesk::app {

class CompileConsole;
class CompileHistory;
class OnlyWhatChanged;

// A compile console as the compile sequence sees it: starts the run with the
// batch runner, shows the sequence's errors and notes, and asks "Compile
// only what changed" for the plan. A child of its console, it goes with it.
class ConsolePort : public QObject, public handlers::RunConsole {
    Q_OBJECT

public:
    // runner: the batch runner. history gives the recorder the comparison
    // reads the last compile from.
    ConsolePort(CompileConsole& console, std::string runner, CompileHistory& history,
                OnlyWhatChanged& changed);

    bool running() const override;
    void showError(const std::string& text) override;
    bool start(const handlers::ConsoleStart& run) override;
    void addNote(const std::string& text) override;
    void addNoteAtEnd(const std::string& text) override;
    void bringToFront() override;
    void choosePlan(const std::string& mapFile, const std::string& batch,
                    const std::string& toolsFolder,
                    std::function<void(const handlers::PlanChoice&)> then) override;

private:
    CompileConsole& console_;
    std::string runner_;
    CompileHistory& history_;
    OnlyWhatChanged& changed_;
};

}  // namespace vesk::app
