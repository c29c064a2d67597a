/*
 * Decides how a compile starts when the map may not have changed: plan() hands the comparison to
 * the recorder, and its answer comes back as a queued call to decided(). That either takes the
 * full compile at once or has offer() put a question with two buttons on the panel. All of these
 * ways end in take(), which calls the stored callback with the chosen plan, the snapshot and the
 * note. busy_ is true from plan() to take(), and asked_ tells the newest comparison from older
 * ones. attach() must come before plan(), because plan() writes to the panel's widgets without
 * testing them.
 */
#include "app/OnlyWhatChanged.h"

#include <QCheckBox>
#include <QDateTime>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "app/Bytes.h"
#include "app/CompileConsole.h"
#include "app/QtServices.h"
#include "history/Recorder.h"
#include "platform/IniFile.h"
#include "settings/StateFile.h"

namespace vesk::app {

namespace {

using settings::kProgramSection;
constexpr const char* kKey = "CompileOnlyWhatChanged";

// "about 12 s", from milliseconds; at least a second.
QString seconds(std::int64_t ms) {
    // Rounds up to whole seconds: 1500 ms gives 2499 / 1000 = 2, 12000 ms gives 12, and 0 ms is
    // lifted from 0 to 1.
    const auto whole = std::max<std::int64_t>(1, (ms + 999) / 1000);
    return QString("about %1 s").arg(whole);
}

}  // namespace

OnlyWhatChanged::OnlyWhatChanged(std::function<std::string()> stateFile, QObject* parent)
    : QObject(parent), stateFile_(std::move(stateFile)), alive_(std::make_shared<bool>(true)) {}

OnlyWhatChanged::~OnlyWhatChanged() {
    *alive_ = false;
}

void OnlyWhatChanged::attach(CompileConsole& console) {
    console_ = &console;
    box_ = new QCheckBox("Compile only what changed");
    box_->setAccessibleName("Compile only what changed");
    box_->setToolTip(
        "Before a compile, compare the map with the last compile of it: copy its .bsp again when "
        "nothing changed, or offer to update only the entities when only they changed");
    const std::string state = stateFile_();
    // The box is set before toggled is connected, so reading the kept state does not write it
    // back. With no state file it starts off.
    box_->setChecked(!state.empty() &&
                     platform::IniFile{state}.readBool(kProgramSection, kKey, false));
    connect(box_, &QCheckBox::toggled, this, [this](bool on) { setWanted(on); });
    console.addCheckBox(box_);

    panel_ = new QFrame;
    panel_->setObjectName("changesPanel");
    panel_->setFrameShape(QFrame::StyledPanel);
    panel_->setAccessibleName("What changed");
    auto* layout = new QVBoxLayout(panel_);
    question_ = new QLabel(panel_);
    question_->setWordWrap(true);
    question_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    question_->setAccessibleName("What changed since the last compile");
    layout->addWidget(question_);
    auto* buttons = new QHBoxLayout;
    first_ = new QPushButton(panel_);
    first_->setObjectName("changesFirst");
    second_ = new QPushButton(panel_);
    second_->setObjectName("changesSecond");
    buttons->addWidget(first_);
    buttons->addWidget(second_);
    buttons->addStretch();
    layout->addLayout(buttons);
    panel_->hide();
    connect(first_, &QPushButton::clicked, this, [this] { take(firstPlan_); });
    // The second button means the full compile whatever its text says; only the first one's plan
    // varies, through firstPlan_.
    connect(second_, &QPushButton::clicked, this, [this] { take(history::Plan::Full); });
    console.addBelowOutput(panel_);
}

bool OnlyWhatChanged::wanted() const {
    return box_ != nullptr && box_->isChecked();
}

void OnlyWhatChanged::setWanted(bool on) {
    // setChecked emits toggled, which calls this method again. That inner call finds the box
    // already at the wanted state and leaves it, so the recursion ends there.
    if (box_ != nullptr && box_->isChecked() != on)
        box_->setChecked(on);
    const std::string state = stateFile_();
    if (state.empty())
        return;
    try {
        platform::IniFile{state}.writeBool(kProgramSection, kKey, on);
    } catch (const std::exception& e) {
        // The box keeps its new state even when it could not be written; the user is told of the
        // error.
        showErrorBox(console_, e.what());
    }
}

void OnlyWhatChanged::plan(history::Recorder& recorder, CompileConsole& console,
                           const std::string& mapFile, const std::string& batch,
                           const std::string& toolsFolder, Then then) {
    console_ = &console;
    then_ = std::move(then);
    busy_ = true;
    // The snapshot and the buttons of an earlier question must not show through while the new
    // comparison runs: with both buttons hidden there is nothing to click until decided() comes.
    snapshot_.reset();
    question_->setText("Comparing the map with its last compile\u2026");
    first_->hide();
    second_->hide();
    panel_->show();
    // A new COMPILE replaces a question still open; the answer to the old
    // one is then dropped.
    const std::uint64_t asked = ++asked_;
    // Held weakly, so a pending comparison does not keep the flag alive after its owner has gone.
    const std::weak_ptr<bool> alive = alive_;
    // Both outcomes of the read go through this. The queued call runs decided() in this object's
    // thread, where the widgets may be touched, and the checks are made there too, at the moment
    // of delivery.
    const auto answer = [this, alive, asked](changes::CompilePlan plan) {
        QMetaObject::invokeMethod(
            this,
            [this, alive, asked, plan = std::move(plan)] {
                if (auto still = alive.lock(); still && *still && asked == asked_)
                    decided(plan);
            },
            Qt::QueuedConnection);
    };
    // The strings are captured by value: the read may run after plan() has returned, when the
    // caller's references may no longer hold.
    recorder.read(
        [mapFile, batch, toolsFolder, answer](history::Repository& repository) {
            answer(changes::planCompile(repository, mapFile, batch, toolsFolder));
        },
        [answer](const std::string& error) {
            // A failed read becomes a plan with only its reason filled in, so the console can say
            // why.
            changes::CompilePlan plan;
            plan.decision.reason = "the history cannot be read (" + error + ")";
            answer(std::move(plan));
        });
}

void OnlyWhatChanged::decided(const changes::CompilePlan& plan) {
    if (!busy_)
        return;
    // Without map text snapshot_ stays null, as plan() left it, and the choice then carries no
    // snapshot.
    if (!plan.snapshot.mapText.empty())
        snapshot_ = std::make_shared<const changes::MapSnapshot>(plan.snapshot);
    const QString date =
        plan.lastStartedMs
            ? QDateTime::fromMSecsSinceEpoch(*plan.lastStartedMs).toString("yyyy-MM-dd HH:mm:ss")
            : QString();
    // A negative duration means none is known, and the button then gives no time. With 12000 ms it
    // reads "Full compile (about 12 s, from the history)".
    const QString full = plan.fullMs >= 0
                             ? "Full compile (" + seconds(plan.fullMs) + ", from the history)"
                             : QString("Full compile");
    switch (plan.decision.plan) {
        case history::Plan::CopyOnly:
            reason_ = "Nothing changed since the compile of " + date.toStdString() + ".";
            offer(fromBytes(reason_), "Copy its BSP again", history::Plan::CopyOnly,
                  "Compile anyway");
            return;
        case history::Plan::EntitiesOnly: {
            QString text = "Only entities changed since the compile of " + date + ".";
            for (const std::string& change : plan.decision.changes)
                text += "\n  " + fromBytes(change);
            // The note passed on with the choice is the whole question, with one indented line for
            // each change.
            reason_ = text.toStdString();
            const QString update =
                "Update the entities only (CSG -onlyents" +
                (plan.entitiesMs >= 0 ? ", " + seconds(plan.entitiesMs) : QString()) + ")";
            offer(text, update, history::Plan::EntitiesOnly, full);
            return;
        }
        case history::Plan::Full:
            break;
    }
    // There is nothing to choose here, so the compile goes ahead without a question.
    reason_ = "Full compile: " + plan.decision.reason + ".";
    take(history::Plan::Full);
}

void OnlyWhatChanged::offer(const QString& text, const QString& first, history::Plan firstPlan,
                            const QString& second) {
    question_->setText(text);
    first_->setText(first);
    first_->setAccessibleName(first);
    second_->setText(second);
    second_->setAccessibleName(second);
    firstPlan_ = firstPlan;
    first_->show();
    second_->show();
    panel_->show();
    // With the focus here, the keyboard can take the offered shortcut straight away.
    first_->setFocus();
}

void OnlyWhatChanged::take(history::Plan plan) {
    // Only the first answer to a question counts; afterwards busy_ is false and a further call
    // does nothing.
    if (!busy_)
        return;
    busy_ = false;
    panel_->hide();
    // Choice and callback are moved into locals and the members cleared before the call, so the
    // callback may itself call plan() without its new state being overwritten here.
    const Choice choice{plan, snapshot_, reason_};
    Then then = std::move(then_);
    then_ = nullptr;
    firstPlan_ = history::Plan::Full;
    if (then)
        then(choice);
}

}  // namespace vesk::app
