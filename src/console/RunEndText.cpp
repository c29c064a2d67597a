/*
 * Words the end of a run: a short text about a leak, and a state in which an unfinished run
 * outranks a leak and a leak outranks the steps' own states.
 */
#include "console/RunEndText.h"

namespace vesk::console {

std::string leakText(const LeakReport& leak) {
    std::string text = "The map has a hole to the void: the compile found a leak";
    if (leak.place)
        text += ", reached from the entity " + leak.place->entity + " at " + leak.place->position;
    text += ".";
    if (!leak.pointFile.empty())
        text += "\nPoint file: " + leak.pointFile;
    return text;
}

std::string endStateText(const RunModel& model, bool unfinished) {
    if (unfinished)
        return "Failed";
    if (model.leak())
        return "Leak";
    std::string text = "Failed";
    // A failed step returns at once, so it wins over a cancelled one before or after it. Skipped
    // and waiting steps decide nothing.
    for (const StepRow& row : model.steps()) {
        if (row.state == StepState::Cancelled) {
            text = "Cancelled";
        } else if (!succeeded(row.state) && row.state != StepState::Skipped &&
                   row.state != StepState::Waiting) {
            return "Failed";
        }
    }
    return model.cancelled() ? "Cancelled" : text;
}

}  // namespace vesk::console
