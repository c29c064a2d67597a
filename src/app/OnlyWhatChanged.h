#pragma once

#include <QObject>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "changes/CompilePlan.h"

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;

namespace vesk::history {
class Recorder;
}

namespace vesk::app {

class CompileConsole;

// "Compile only what changed" in the compile console: a check box, off by
// default and kept in the state file's [vesk] section, and, with it on, the
// comparison of the map with the last compile before a run. The comparison
// runs on the history's thread; the console then says what it found and
// offers the choices, and the run starts with the one taken.
class OnlyWhatChanged : public QObject {
    Q_OBJECT

public:
    // What the user chose, with what the comparison read.
    struct Choice {
        history::Plan plan = history::Plan::Full;
        std::shared_ptr<const changes::MapSnapshot> snapshot;  // none: not read
        std::string note;                                      // what the console says of the plan
    };
    using Then = std::function<void(const Choice& choice)>;

    // stateFile gives where the check box is kept; empty: nowhere.
    explicit OnlyWhatChanged(std::function<std::string()> stateFile, QObject* parent = nullptr);
    ~OnlyWhatChanged() override;

    // Puts the check box and the panel of choices on the console.
    void attach(CompileConsole& console);
    bool wanted() const;
    void setWanted(bool on);

    // Compares mapFile, batch (the bytes of vesk.bat) and the tools in
    // toolsFolder with the history on its thread, then asks in console when
    // there is a choice, and calls then with the plan taken. A comparison
    // that cannot be made gives the full compile, saying why.
    void plan(history::Recorder& recorder, CompileConsole& console, const std::string& mapFile,
              const std::string& batch, const std::string& toolsFolder, Then then);
    // Whether a comparison or a choice is pending. A new plan() replaces it.
    bool busy() const { return busy_; }

private:
    void decided(const changes::CompilePlan& plan);
    void offer(const QString& text, const QString& first, history::Plan firstPlan,
               const QString& second);
    void take(history::Plan plan);

    std::function<std::string()> stateFile_;
    QPointer<CompileConsole> console_;
    QCheckBox* box_ = nullptr;
    QFrame* panel_ = nullptr;
    QLabel* question_ = nullptr;
    QPushButton* first_ = nullptr;
    QPushButton* second_ = nullptr;
    history::Plan firstPlan_ = history::Plan::Full;
    Then then_;
    std::shared_ptr<const changes::MapSnapshot> snapshot_;
    std::string reason_;
    bool busy_ = false;
    std::uint64_t asked_ = 0;  // the comparisons asked for so far
    // Set when this goes: an answer from the history's thread is dropped.
    std::shared_ptr<bool> alive_;
};

}  // namespace vesk::app
