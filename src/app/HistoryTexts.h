#pragma once

#include <QString>
#include <cstdint>
#include <string>

// How the History window writes the times, dates and files of its runs.
namespace vesk::app {

// "12.3 s", "2 min 05 s"; empty for a time not taken (below zero).
QString timeText(std::int64_t ms);
// "2025-03-01 14:02:09", in local time, from milliseconds since the epoch.
QString dateText(std::int64_t ms);
// The last part of a path, after its last '/' or '\'.
QString fileName(const std::string& path);

}  // namespace vesk::app
