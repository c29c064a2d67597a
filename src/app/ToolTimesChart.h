#pragma once

#include <QChartView>
#include <string>
#include <vector>

#include "history/Repository.h"

namespace vesk::app {

// The History window's chart of a map's last runs: the time each tool took,
// failed runs marked, or what the map used of one limit.
class ToolTimesChart : public QChartView {
public:
    explicit ToolTimesChart(QWidget* parent = nullptr);

    // Draws the runs of map, given newest first.
    void drawRuns(const std::string& map, std::vector<history::RunSummary> runs);
    // Draws one limit's figures over the runs of map, given newest first:
    // what the map used, and the limit itself once the map comes near it.
    void drawLimit(const std::string& map, const std::string& name,
                   std::vector<history::LimitPoint> points);

private:
    void clear();
};

}  // namespace vesk::app
