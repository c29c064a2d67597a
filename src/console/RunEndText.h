#pragma once

#include <string>

#include "console/RunModel.h"

// What the console says once a run is over, beyond its summary.
namespace vesk::console {

// The leak a run found, for the panel under the output: where the outside
// was reached from, when the tool said, and the point file.
std::string leakText(const LeakReport& leak);

// How a run that did not succeed ended, for the progress bar: "Leak",
// "Failed" or "Cancelled". unfinished: the runner ended before the batch.
std::string endStateText(const RunModel& model, bool unfinished);

}  // namespace vesk::console
