#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// What the command line reports of each map, as text for people, JSON for
// scripts and JUnit XML for CI systems.
namespace vesk::cli {

struct StepResult {
    std::string name;      // the program, or "COPY"
    std::string state;     // the console's state text: "done", "failed", ...
    std::string status;    // "exit 0", "not found", ...
    std::int64_t ms = -1;  // -1: it never started
};

struct MapResult {
    std::string map;
    // compile: "success", "failed", "leak", "cancelled"; check: "ok", "problems".
    std::string outcome;
    std::string summary;  // "Failed at hlvis (1.2 s)", "2 problems"
    std::vector<StepResult> steps;
    std::vector<std::string> problems;
    std::vector<std::string> lastLines;  // the run's last output lines
    int failedStep = -1;                 // the step that failed or leaked
    std::int64_t ms = 0;
    bool passed = false;
};

// "compile" or "check".
struct ReportHeader {
    std::string command;
    std::int64_t startedMs = 0;  // milliseconds since the epoch
    std::string hostname;
};

// One JSON object: the command, whether everything passed, and per map its
// steps, outcome and problems.
std::string jsonReport(const ReportHeader& header, const std::vector<MapResult>& maps);

// A JUnit XML report: one test suite, one test case per map; a map that did
// not pass has a failure naming its step, with the last output lines (or the
// problems) as its text.
std::string junitReport(const ReportHeader& header, const std::vector<MapResult>& maps);

// text with every byte sequence that is not UTF-8 replaced by U+FFFD, and
// the control characters other than tab and line feed dropped.
std::string cleanText(std::string_view text);

}  // namespace vesk::cli
