/*
 * Reads a leak plan on a pool thread and draws it as flat outlines that can be panned and zoomed.
 * showLeak starts the read, and the result goes back to the window's thread, where the canvas
 * takes the plan and fits it. Drawing sends map points through project, which drops one axis, then
 * toScreen, which applies the centre and scale. Panning and zooming change just these two values
 * and ask for a repaint.
 */
#include "app/LeakWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QThreadPool>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cmath>
#include <sstream>

namespace vesk::app {

// Brackets and commas become spaces, so "(-368,-176, 36)" is read as three plain numbers. Fewer
// than three give nullopt; what follows the third is not checked.
std::optional<diag::Vec3> pointOfText(const std::string& text) {
    std::string numbers = text;
    for (char& c : numbers) {
        if (c == '(' || c == ')' || c == ',')
            c = ' ';
    }
    std::istringstream in(numbers);
    diag::Vec3 p{};
    if (!(in >> p[0] >> p[1] >> p[2]))
        return std::nullopt;
    return p;
}

LeakCanvas::LeakCanvas(QWidget* parent) : QWidget(parent) {
    setAccessibleName("Leak plan");
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(400, 300);
    setAutoFillBackground(true);
    QPalette dark = palette();
    dark.setColor(QPalette::Window, QColor(0x20, 0x22, 0x26));
    setPalette(dark);
}

void LeakCanvas::setPlan(diag::LeakPlan plan, std::optional<diag::Vec3> start, QString startName) {
    plan_ = std::move(plan);
    start_ = start;
    startName_ = std::move(startName);
    fit();
}

void LeakCanvas::setView(View view) {
    view_ = view;
    fit();
}

// Drops the axis the view looks along: (1, 2, 3) becomes (1, 2) from the top, (1, 3) from the
// front and (2, 3) from the side.
QPointF LeakCanvas::project(const diag::Vec3& p) const {
    switch (view_) {
        case View::Front:
            return {p[0], p[2]};
        case View::Side:
            return {p[1], p[2]};
        case View::Top:
            break;
    }
    return {p[0], p[1]};
}

// scale_ is pixels per map unit, and y is flipped because screen y grows downwards. In a widget
// 800 wide, with the centre at 100 and scale 0.5, x 300 lands at 400 + 200 * 0.5 = 500.
QPointF LeakCanvas::toScreen(const QPointF& p) const {
    return {width() / 2.0 + (p.x() - centre_.x()) * scale_,
            height() / 2.0 - (p.y() - centre_.y()) * scale_};
}

void LeakCanvas::fit() {
    QRectF box;
    const auto grow = [&](const diag::Vec3& p) {
        const QPointF q = project(p);
        // A point gets a tiny size because united() ignores a null rectangle, and isNull() marks
        // the box that holds no point yet.
        box = box.isNull() ? QRectF(q, QSizeF(0.001, 0.001))
                           : box.united(QRectF(q, QSizeF(0.001, 0.001)));
    };
    for (const diag::PlanBrush& brush : plan_.brushes) {
        for (const auto& face : brush.faces) {
            for (const diag::Vec3& p : face)
                grow(p);
        }
    }
    for (const diag::Vec3& p : plan_.path)
        grow(p);
    if (start_)
        grow(*start_);
    if (box.isNull()) {
        centre_ = {};
        scale_ = 1;
    } else {
        centre_ = box.center();
        // The tighter side decides, with a tenth left free as margin: 1000 by 500 units in 800 by
        // 600 pixels give 0.9 * min(0.8, 1.2) = 0.72. The lower bound of 1.0 keeps a one-point
        // plan from getting a huge scale.
        scale_ = 0.9 * std::min(width() / std::max(box.width(), 1.0),
                                height() / std::max(box.height(), 1.0));
    }
    fitted_ = true;
    update();
}

void LeakCanvas::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Smoothing costs time for each outline, so it is left off from 2000 brushes up.
    painter.setRenderHint(QPainter::Antialiasing, plan_.brushes.size() < 2000);
    // The outlines: one path for the world, one for the brush entities.
    QPainterPath world;
    QPainterPath entities;
    for (const diag::PlanBrush& brush : plan_.brushes) {
        QPainterPath& path = brush.entity == 0 ? world : entities;
        for (const auto& face : brush.faces) {
            path.moveTo(toScreen(project(face.front())));
            for (std::size_t i = 1; i < face.size(); ++i)
                path.lineTo(toScreen(project(face[i])));
            path.closeSubpath();
        }
    }
    painter.setPen(QPen(QColor(0xb8, 0xc0, 0xcc), 1));
    painter.drawPath(world);
    painter.setPen(QPen(QColor(0x5a, 0xa8, 0xe0), 1));
    painter.drawPath(entities);

    // The leak: from its entity along the point file's path to the void.
    QPolygonF leak;
    if (start_)
        leak << toScreen(project(*start_));
    for (const diag::Vec3& p : plan_.path)
        leak << toScreen(project(p));
    painter.setPen(QPen(QColor(0xff, 0x40, 0x40), 2));
    painter.drawPolyline(leak);
    if (!plan_.path.empty()) {
        const QPointF end = toScreen(project(plan_.path.back()));
        painter.drawText(end + QPointF(6, -6), "void");
    }
    if (start_) {
        const QPointF at = toScreen(project(*start_));
        painter.setBrush(QColor(0xff, 0xd0, 0x40));
        painter.setPen(QPen(Qt::black, 1));
        painter.drawEllipse(at, 6, 6);
        painter.setPen(QColor(0xff, 0xd0, 0x40));
        painter.drawText(at + QPointF(9, -9), startName_);
    }
}

void LeakCanvas::wheelEvent(QWheelEvent* event) {
    // A usual wheel notch is 120, which gives 1.0015^120, about 1.2. The same turn back gives the
    // inverse and restores the scale.
    const double factor = std::pow(1.0015, event->angleDelta().y());
    // The point under the pointer stays where it is.
    const QPointF at = event->position();
    // This inverts toScreen with the old scale, so it must come before scale_ changes. With width
    // 800, pointer x 600, centre 0 and scale 1 it gives 200; doubling the scale moves the centre
    // to 200 - 200 / 2 = 100, and toScreen puts 200 at 600 again.
    const QPointF before(centre_.x() + (at.x() - width() / 2.0) / scale_,
                         centre_.y() - (at.y() - height() / 2.0) / scale_);
    scale_ *= factor;
    centre_ = QPointF(before.x() - (at.x() - width() / 2.0) / scale_,
                      before.y() + (at.y() - height() / 2.0) / scale_);
    update();
}

void LeakCanvas::mousePressEvent(QMouseEvent* event) {
    dragFrom_ = event->position().toPoint();
}

void LeakCanvas::mouseMoveEvent(QMouseEvent* event) {
    const QPoint now = event->position().toPoint();
    const QPoint moved = now - dragFrom_;
    dragFrom_ = now;
    // Dividing by the scale turns pixels into map units, so the plan keeps up with the pointer at
    // any zoom. The centre moves against the drag, with y flipped as in toScreen.
    centre_ -= QPointF(moved.x() / scale_, -moved.y() / scale_);
    update();
}

void LeakCanvas::keyPressEvent(QKeyEvent* event) {
    // This is 40 pixels in map units, so an arrow key shifts the picture equally at any zoom.
    const double step = 40 / scale_;
    switch (event->key()) {
        case Qt::Key_Plus:
        case Qt::Key_Equal:
            scale_ *= 1.25;
            break;
        case Qt::Key_Minus:
            scale_ /= 1.25;
            break;
        case Qt::Key_Left:
            centre_.rx() -= step;
            break;
        case Qt::Key_Right:
            centre_.rx() += step;
            break;
        case Qt::Key_Up:
            centre_.ry() += step;
            break;
        case Qt::Key_Down:
            centre_.ry() -= step;
            break;
        case Qt::Key_Home:
            fit();
            return;
        default:
            QWidget::keyPressEvent(event);
            return;
    }
    update();
}

void LeakCanvas::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The fitted scale depends on the widget's size, so a new size needs a new fit.
    if (fitted_)
        fit();
}

LeakWindow::LeakWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    resize(820, 640);
    canvas_ = new LeakCanvas(this);
    view_ = new QComboBox(this);
    view_->addItems({"Top", "Front", "Side"});
    auto* viewLabel = new QLabel("&View:", this);
    viewLabel->setBuddy(view_);
    // The index is cast to View, so the items must keep the enum's order. Index 0 is Top, the
    // canvas's own default, so both agree from the start.
    connect(view_, &QComboBox::currentIndexChanged, this,
            [this](int index) { canvas_->setView(static_cast<LeakCanvas::View>(index)); });
    auto* hint =
        new QLabel("Drag or arrow keys to pan, wheel or + and - to zoom, Home to fit", this);
    problems_ = new QLabel(this);
    problems_->setAccessibleName("Not drawn");
    problems_->setWordWrap(true);
    problems_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* top = new QHBoxLayout;
    top->addWidget(viewLabel);
    top->addWidget(view_);
    top->addWidget(hint, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(canvas_, 1);
    layout->addWidget(problems_);
}

void LeakWindow::showLeak(const std::string& mapPath, const std::string& pointPath,
                          std::optional<diag::Vec3> start, const QString& startName,
                          const QString& note, const std::string& copyPath) {
    const QString name = QString::fromStdString(mapPath.substr(mapPath.find_last_of('/') + 1));
    setWindowTitle(QString::fromUtf8("Leak \u2013 ") + name);
    problems_->setText("Reading the map ...");
    // The latest request wins: a result whose number is no longer request_ is dropped, even if its
    // read ends last. The counter is used on the window's thread alone.
    const int request = ++request_;
    QPointer<LeakWindow> self(this);
    QThreadPool::globalInstance()->start([self, request,
                                          read = copyPath.empty() ? mapPath : copyPath, pointPath,
                                          start, startName, note] {
        auto plan = std::make_shared<diag::LeakPlan>(diag::readLeakPlan(read, pointPath));
        // qApp receives the call because the window may be gone by now. self is checked on qApp's
        // thread, where widgets live, so the window cannot vanish between the check and its use.
        QMetaObject::invokeMethod(
            qApp,
            [self, request, plan, start, startName, note] {
                if (self == nullptr || self->request_ != request)
                    return;
                QStringList lines;
                if (!note.isEmpty())
                    lines << note;
                if (!plan->error.empty())
                    lines << QString::fromStdString("The map cannot be read: " + plan->error);
                for (const std::string& p : plan->problems)
                    lines << QString::fromStdString("Not drawn: " + p);
                self->problems_->setText(lines.join('\n'));
                self->problems_->setVisible(!lines.isEmpty());
                // The plan is moved away here, so its error and problems must be read before this.
                self->canvas_->setPlan(std::move(*plan), start, startName);
                emit self->planShown();
            },
            Qt::QueuedConnection);
    });
}

}  // namespace vesk::app
