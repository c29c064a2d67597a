/*
 * Turns a map's history records into a line chart, either the seconds of each tool or the use of
 * one limit. Both draw methods take the same path: they empty the chart through clear(), reverse
 * the records so that time runs left to right, add the two axes, fill the series and attach them,
 * and scale the y axis last, from the highest value met on the way. A series can be attached only
 * to axes the chart already has, so the axes go in first. No records are kept between calls.
 */
#include "app/ToolTimesChart.h"

#include <QChart>
#include <QLineSeries>
#include <QPainter>
#include <QScatterSeries>
#include <QValueAxis>
#include <algorithm>
#include <cstdint>

#include "app/HistoryTexts.h"
#include "app/LineColours.h"
#include "diag/Limits.h"

namespace vesk::app {

namespace {

// The chart's axis of runs, 1 to count, oldest first.
QValueAxis* runAxis(std::size_t count) {
    auto* x = new QValueAxis;
    x->setTitleText("Run");
    x->setLabelFormat("%d");
    // The upper end is at least 2, so that no runs or a single run still give an axis with some
    // width.
    x->setRange(1, std::max<double>(static_cast<double>(count), 2));
    // One tick per run up to 11: 5 runs put ticks on 1 to 5, while 20 runs get 11 ticks, 1.9
    // apart. An axis needs at least 2, one for each end.
    x->setTickCount(std::min<int>(std::max<int>(static_cast<int>(count), 2), 11));
    return x;
}

}  // namespace

ToolTimesChart::ToolTimesChart(QWidget* parent) : QChartView(new QChart, parent) {
    chart()->legend()->setAlignment(Qt::AlignBottom);
    setAccessibleName("Chart");
    setRenderHint(QPainter::Antialiasing);
    setMinimumHeight(220);
    setMinimumWidth(360);
}

void ToolTimesChart::clear() {
    // The series go first, so none is still attached to an axis when that axis is deleted below.
    chart()->removeAllSeries();
    // Removing an axis gives it back to us; the series go with the chart's own delete.
    for (QAbstractAxis* axis : chart()->axes()) {
        chart()->removeAxis(axis);
        delete axis;
    }
}

void ToolTimesChart::drawLimit(const std::string& map, const std::string& name,
                               std::vector<history::LimitPoint> points) {
    clear();
    QChart* c = chart();
    // The points are taken by value, so this reorders our own copy and not the caller's.
    std::reverse(points.begin(), points.end());  // oldest first, left to right
    const QString limitName = QString::fromStdString(name);
    c->setTitle(points.empty() ? "No " + limitName + " figures for this map yet"
                               : fileName(map) + ": " + limitName +
                                     QString(" over the last %1 runs").arg(points.size()));
    auto* x = runAxis(points.size());
    auto* y = new QValueAxis;
    y->setLabelFormat("%.0f");
    // After the reversal back() is the newest run, so the title gives the latest limit even if
    // older runs had another. The empty test must come first, as back() needs an element.
    y->setTitleText(points.empty() ? limitName
                                   : limitName + QString(" (limit %1)").arg(points.back().max));
    c->addAxis(x, Qt::AlignBottom);
    c->addAxis(y, Qt::AlignLeft);

    auto* used = new QLineSeries;
    used->setName("Used");
    used->setPointsVisible(true);
    auto* limit = new QLineSeries;
    limit->setName("Limit");
    QPen dashed(errorColour());
    dashed.setStyle(Qt::DashLine);
    limit->setPen(dashed);
    QList<QPointF> usedPoints;
    QList<QPointF> limitPoints;
    // Starting at 1 keeps the y range from collapsing to nothing when there are no points or all
    // of them are zero.
    double top = 1;
    bool near = false;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const auto& p = points[i];
        usedPoints.append({static_cast<double>(i + 1), static_cast<double>(p.used)});
        limitPoints.append({static_cast<double>(i + 1), static_cast<double>(p.max)});
        top = std::max(top, static_cast<double>(p.used));
        // A single run at any level but Fine is enough to show the limit line across the whole
        // chart.
        near = near || diag::levelOf(static_cast<std::uint64_t>(p.used),
                                     static_cast<std::uint64_t>(p.max)) != diag::LimitLevel::Fine;
    }
    used->replace(usedPoints);
    limit->replace(limitPoints);
    for (QLineSeries* series : {used, limit}) {
        c->addSeries(series);
        series->attachAxis(x);
        series->attachAxis(y);
    }
    // Far below the limit, its line would flatten the map's own: it shows
    // from the amber level on.
    if (near) {
        // The limit counts towards the height only when it is shown. With a highest use of 900 and
        // a limit of 1000, the range ends at 1100 if near is set, and at 990 if not.
        for (const QPointF& p : limitPoints)
            top = std::max(top, p.y());
    }
    limit->setVisible(near);
    // A tenth of headroom keeps the highest point off the upper edge. The range must be set before
    // applyNiceNumbers(), which rounds the range it finds.
    y->setRange(0, top * 1.1);
    y->applyNiceNumbers();
}

void ToolTimesChart::drawRuns(const std::string& map, std::vector<history::RunSummary> runs) {
    clear();
    QChart* c = chart();
    std::reverse(runs.begin(), runs.end());  // oldest first, left to right
    c->setTitle(runs.empty() ? QString("No runs of this map yet")
                             : fileName(map) + QString(": the last %1 runs").arg(runs.size()));

    auto* x = runAxis(runs.size());
    auto* y = new QValueAxis;
    y->setTitleText("Seconds");
    c->addAxis(x, Qt::AlignBottom);
    c->addAxis(y, Qt::AlignLeft);

    double top = 1;
    // Created here but added after the tool lines, so its markers come last in the chart.
    auto* failures = new QScatterSeries;
    failures->setName("Failed");
    failures->setMarkerShape(QScatterSeries::MarkerShapeRectangle);
    failures->setMarkerSize(9);
    failures->setColor(errorColour());
    // Each series gets its points at once, before it joins the chart, so the
    // chart lays itself out once per series rather than once per point.
    QList<QPointF> points;
    points.reserve(static_cast<qsizetype>(runs.size()));
    // t picks both the name and the time of a tool, so kToolNames and toolMs must keep the same
    // order.
    for (int t = 0; t < history::kToolCount; ++t) {
        auto* series = new QLineSeries;
        series->setName(history::kToolNames[t]);
        series->setPointsVisible(true);
        // The list is reused for the next tool; the series filled earlier keep their own points.
        points.clear();
        for (size_t i = 0; i < runs.size(); ++i) {
            // A tool that did not run took no time.
            const double seconds =
                static_cast<double>(std::max<std::int64_t>(runs[i].toolMs[t], 0)) / 1000.0;
            // In the third oldest run, 2500 ms becomes the point (3, 2.5); a negative time is
            // drawn at 0.
            points.append({static_cast<double>(i + 1), seconds});
            top = std::max(top, seconds);
        }
        series->replace(points);
        c->addSeries(series);
        series->attachAxis(x);
        series->attachAxis(y);
    }
    // A failed run is marked above its slowest tool.
    points.clear();
    for (size_t i = 0; i < runs.size(); ++i) {
        if (runs[i].outcome == history::Outcome::Success)
            continue;
        // Starting at 0 puts the marker on the base line when no tool of the failed run has a
        // positive time.
        std::int64_t slowest = 0;
        for (const std::int64_t ms : runs[i].toolMs)
            slowest = std::max(slowest, ms);
        points.append({static_cast<double>(i + 1), static_cast<double>(slowest) / 1000.0});
    }
    failures->replace(points);
    c->addSeries(failures);
    failures->attachAxis(x);
    failures->attachAxis(y);
    y->setRange(0, top * 1.1);
    y->applyNiceNumbers();
}

}  // namespace vesk::app
