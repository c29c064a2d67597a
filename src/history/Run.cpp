#include "history/Run.h"

#include <map>

namespace vesk::history {

namespace {

constexpr std::string_view kWords[] = {"success", "failed", "leak", "cancelled"};
constexpr std::string_view kPlanWords[] = {"full", "entities", "copy"};
constexpr std::string_view kPlanTexts[] = {"Full compile", "Entities only", "Copy only"};

}  // namespace

std::string_view outcomeWord(Outcome outcome) {
    return kWords[static_cast<int>(outcome)];
}

std::optional<Outcome> outcomeFromWord(std::string_view word) {
    for (int i = 0; i < 4; ++i) {
        if (kWords[i] == word)
            return static_cast<Outcome>(i);
    }
    return std::nullopt;
}

std::string_view planWord(Plan plan) {
    return kPlanWords[static_cast<int>(plan)];
}

std::optional<Plan> planFromWord(std::string_view word) {
    for (int i = 0; i < 3; ++i) {
        if (kPlanWords[i] == word)
            return static_cast<Plan>(i);
    }
    return std::nullopt;
}

std::string_view planText(Plan plan) {
    return kPlanTexts[static_cast<int>(plan)];
}

std::string outcomeText(Outcome outcome, int failedStep) {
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
    for (const Option& o : before)
        rows[o.row].first = &o;
    for (const Option& o : after)
        rows[o.row].second = &o;
    std::vector<OptionChange> changes;
    for (const auto& [row, pair] : rows) {
        const auto [old, now] = pair;
        if (old != nullptr && now != nullptr && old->value == now->value)
            continue;
        changes.push_back({now != nullptr ? now->name : old->name,
                           old != nullptr ? old->value : std::string{},
                           now != nullptr ? now->value : std::string{}});
    }
    return changes;
}

}  // namespace vesk::history
