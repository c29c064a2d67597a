#pragma once

#include <QWidget>
#include <optional>
#include <string>

#include "diag/LeakPlan.h"

class QComboBox;
class QLabel;

namespace vesk::app {

// Draws a leak plan: the brushes' outlines seen from the top, the front or
// the side, the leak's path over them from its entity to the void. Pans by
// dragging or the arrow keys, zooms with the wheel or + and -.
class LeakCanvas : public QWidget {
    Q_OBJECT

public:
    enum class View { Top, Front, Side };
    explicit LeakCanvas(QWidget* parent = nullptr);

    void setPlan(diag::LeakPlan plan, std::optional<diag::Vec3> start, QString startName);
    void setView(View view);
    View view() const { return view_; }
    // Frames the whole plan.
    void fit();
    const diag::LeakPlan& plan() const { return plan_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointF project(const diag::Vec3& p) const;  // map units, y up
    QPointF toScreen(const QPointF& p) const;

    diag::LeakPlan plan_;
    std::optional<diag::Vec3> start_;
    QString startName_;
    View view_ = View::Top;
    double scale_ = 1;
    QPointF centre_;  // map units at the middle of the widget
    QPoint dragFrom_;
    bool fitted_ = false;
};

// The "Leak – <map>" window: the canvas, the choice of view, and what could
// not be read named below it. The plan is read on a worker.
class LeakWindow : public QWidget {
    Q_OBJECT

public:
    explicit LeakWindow(QWidget* parent = nullptr);

    // Reads mapPath and pointPath off the window's thread and shows them;
    // note is shown above the problems (for example that the map changed).
    // A copy of the map (the version taken before compiling) is read in its
    // place when given; the title still names the map.
    void showLeak(const std::string& mapPath, const std::string& pointPath,
                  std::optional<diag::Vec3> start, const QString& startName, const QString& note,
                  const std::string& copyPath = {});
    LeakCanvas* canvas() const { return canvas_; }

signals:
    void planShown();

private:
    LeakCanvas* canvas_;
    QComboBox* view_;
    QLabel* problems_;
    int request_ = 0;
};

// "(-368,-176, 36)" as a point; nullopt when it is none.
std::optional<diag::Vec3> pointOfText(const std::string& text);

}  // namespace vesk::app
