/*
 * Turns outcomes and plans into stored words and display texts and back, and compares two runs by
 * their options and problems. The comparisons match entries by keys that hold across runs: the row
 * for an option, the kind and the tool or program for a problem.
 */
#include "history/Run.h"

#include <cstddef>
#include <map>
#include <set>
#include <utility>

namespace vesk::history {

namespace {

// The place in each array is the enum's value, so the order must follow Outcome and Plan.
constexpr std::string_view kWords[] = {"success", "failed", "leak", "cancelled"};
constexpr std::string_view kPlanWords[] = {"full", "entities", "copy"};
constexpr std::string_view kPlanTexts[] = {"Full compile", "Entities only", "Copy only"};

// The value whose word, stored in the history, this is: its place in words.
template <typename Value, std::size_t N>
std::optional<Value> fromWord(const std::string_view (&words)[N], std::string_view word) {
    for (std::size_t i = 0; i < N; ++i) {
        if (words[i] == word)
            return static_cast<Value>(i);
    }
    // An unknown word gives nullopt, and the caller chooses what to fall back on.
    return std::nullopt;
}

// What a problem's step was, in a way that holds from one run to the next
// even when the steps before it change: its tool, or else its program.
std::string stepKey(const Run& run, int step) {
    // Step -1 or one past the end gives an empty key, so problems without a step are matched with
    // each other by kind alone.
    if (step < 0 || static_cast<std::size_t>(step) >= run.steps.size())
        return {};
    const Step& s = run.steps[static_cast<std::size_t>(step)];
    // The prefix keeps a program that happens to be named "CSG" apart from the tool.
    return s.tool >= 0 ? kToolNames[s.tool] : "program " + s.name;
}

}  // namespace

std::string_view outcomeWord(Outcome outcome) {
    return kWords[static_cast<int>(outcome)];
}

std::optional<Outcome> outcomeFromWord(std::string_view word) {
    return fromWord<Outcome>(kWords, word);
}

std::string_view planWord(Plan plan) {
    return kPlanWords[static_cast<int>(plan)];
}

std::optional<Plan> planFromWord(std::string_view word) {
    return fromWord<Plan>(kPlanWords, word);
}

std::string_view planText(Plan plan) {
    return kPlanTexts[static_cast<int>(plan)];
}

std::string outcomeText(Outcome outcome, int failedStep) {
    // Steps count from 0 but are shown from 1: failedStep 2 reads "at step 3".
    const std::string step = failedStep >= 0 ? " at step " + std::to_string(failedStep + 1) : "";
    switch (outcome) {
        case Outcome::Success:
            return "Succeeded";
        case Outcome::Failed:
            return "Failed" + step;
        case Outcome::Leak:
            return "Leak" + step;
        case Outcome::Cancelled:
            break;
    }
    return "Cancelled";
}

std::vector<OptionChange> changedOptions(const std::vector<Option>& before,
                                         const std::vector<Option>& after) {
    // Row by row: the option before and after, when the run holds it.
    std::map<int, std::pair<const Option*, const Option*>> rows;
    // The map sorts by row; if a row occurs twice in one list, the later option counts.
    for (const Option& o : before)
        rows[o.row].first = &o;
    for (const Option& o : after)
        rows[o.row].second = &o;
    std::vector<OptionChange> changes;
    for (const auto& [row, pair] : rows) {
        const auto [old, now] = pair;
        // Only values are compared, so a renamed option with the same value is no change.
        if (old != nullptr && now != nullptr && old->value == now->value)
            continue;
        changes.push_back({row, now != nullptr ? now->name : old->name,
                           old != nullptr ? old->value : std::string{},
                           now != nullptr ? now->value : std::string{}});
    }
    return changes;
}

std::vector<bool> newProblems(const std::optional<Run>& before, const Run& now) {
    std::vector<bool> fresh(now.problems.size(), false);
    // Without a diagnosed earlier run, everything would look new, so nothing is marked.
    if (!before || !before->diagnosed)
        return fresh;
    std::set<std::pair<std::string, std::string>> seen;
    for (const RunProblem& p : before->problems)
        seen.emplace(p.kind, stepKey(*before, p.step));
    for (std::size_t i = 0; i < now.problems.size(); ++i) {
        const RunProblem& p = now.problems[i];
        // A kind seen before from CSG is still new when it now comes from RAD.
        fresh[i] = !seen.contains({p.kind, stepKey(now, p.step)});
    }
    return fresh;
}

}  // namespace vesk::history
