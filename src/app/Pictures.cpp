/*
 * Paints the program's small icons in code, so that only the logo comes from an image. Each icon
 * function passes a drawing routine to draw(), which prepares a transparent square and a painter
 * for it. Shapes are painted from back to front, so the order of the calls decides what covers
 * what. Many coordinates end in .5, because a pen one wide is centred on its line and then fills
 * whole pixels instead of blurring over two.
 */
#include "app/Pictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace vesk::app::pictures {

namespace {

// Draws a square picture of the given size with antialiasing.
template <class Draw>
QPixmap draw(int size, Draw&& paint) {
    QPixmap pixmap(size, size);
    // A new pixmap's content is undefined, so it has to be cleared before anything is painted.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    paint(p);
    return pixmap;
}

// Draws a page with lines of writing, and leaves its own pen and brush set on the painter.
void sheet(QPainter& p, const QRectF& r) {
    p.setPen(QPen(QColor(60, 60, 60), 1));
    p.setBrush(Qt::white);
    p.drawRect(r);
    p.setPen(QPen(QColor(120, 120, 160), 1));
    // The lines start 3 below the top and stop short of the bottom edge. A sheet from 1.5 to 11.5
    // gets them at 4.5, 7 and 9.5; the next, at 12, is past the limit of 10.5.
    for (qreal y = r.top() + 3; y < r.bottom() - 1; y += 2.5) {
        p.drawLine(QPointF(r.left() + 2, y), QPointF(r.right() - 2, y));
    }
}

}  // namespace

void paintProgramIcon(QPainter& p, int size) {
    // All but the half-pixel inset scales with the size: at 48 the corners have a radius of 8 and
    // the stroke is 6 wide.
    const qreal s = size;
    QLinearGradient g(0, 0, 0, s);
    g.setColorAt(0, QColor(40, 90, 200));
    g.setColorAt(1, QColor(10, 30, 90));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(QRectF(0.5, 0.5, s - 1, s - 1), s / 6, s / 6);
    // A block being cut into a brush: the compile at a glance.
    QPainterPath v;
    v.moveTo(s * 0.2, s * 0.22);
    v.lineTo(s * 0.5, s * 0.8);
    v.lineTo(s * 0.8, s * 0.22);
    p.setPen(QPen(QColor(255, 200, 40), s / 8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Without this the gradient brush would also fill the open path.
    p.setBrush(Qt::NoBrush);
    p.drawPath(v);
}

QIcon programIcon() {
    QIcon icon;
    // Each size is painted anew, which keeps the edges sharper than scaling one picture.
    for (int size : {16, 32, 48, 64}) {
        icon.addPixmap(draw(size, [size](QPainter& p) { paintProgramIcon(p, size); }));
    }
    return icon;
}

QPixmap logo() {
    // Read from the program's Qt resources; a path not found there gives a null pixmap.
    return {":/vesk/logo.png"};
}

QIcon browse() {
    // Three dots, the last ending at 9.2 of 11.
    return QIcon(draw(11, [](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        for (int x : {1, 4, 7})
            p.drawEllipse(QRectF(x, 6, 2.2, 2.2));
    }));
}

QIcon open() {
    return QIcon(draw(16, [](QPainter& p) {
        p.setPen(QPen(QColor(120, 90, 20), 1));
        p.setBrush(QColor(240, 200, 80));
        p.drawRect(QRectF(1.5, 4.5, 13, 9));
        p.setBrush(QColor(255, 225, 120));
        // The slanted front is painted last, over the folder's back.
        QPolygonF flap{{3.5, 7.5}, {15.5, 7.5}, {13.5, 13.5}, {1.5, 13.5}};
        p.drawPolygon(flap);
    }));
}

QIcon save() {
    return {draw(16, [](QPainter& p) {
        p.setPen(QPen(QColor(20, 30, 80), 1));
        p.setBrush(QColor(50, 80, 170));
        p.drawRect(QRectF(1.5, 1.5, 13, 13));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4.5, 1.5, 7, 5));
        p.setBrush(QColor(200, 200, 200));
        p.drawRect(QRectF(3.5, 9.5, 9, 5));
    })};
}

QIcon cut() {
    return {draw(16, [](QPainter& p) {
        p.setPen(QPen(QColor(40, 40, 40), 1.3));
        // The blades cross at (8, 7) and end at the two rings.
        p.drawLine(QPointF(4, 1), QPointF(10, 10));
        p.drawLine(QPointF(12, 1), QPointF(6, 10));
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(180, 20, 20), 1.5));
        p.drawEllipse(QRectF(2, 10, 4, 4));
        p.drawEllipse(QRectF(10, 10, 4, 4));
    })};
}

QIcon copy() {
    return {draw(16, [](QPainter& p) {
        sheet(p, QRectF(1.5, 1.5, 8, 10));
        // Covers the lower right of the first sheet, 5 across and 3 down from it.
        sheet(p, QRectF(6.5, 4.5, 8, 10));
    })};
}

QIcon paste() {
    return {draw(16, [](QPainter& p) {
        p.setPen(QPen(QColor(90, 60, 20), 1));
        p.setBrush(QColor(190, 140, 70));
        p.drawRect(QRectF(1.5, 2.5, 10, 12));
        p.setBrush(QColor(120, 120, 120));
        p.drawRect(QRectF(4.5, 1.5, 4, 3));
        // The sheet comes last so that it lies over the board.
        sheet(p, QRectF(7.5, 6.5, 7, 8));
    })};
}

QIcon add() {
    return {draw(12, [](QPainter& p) {
        p.setPen(QPen(QColor(20, 140, 40), 2.5));
        // The default square cap adds 1.25 at each end, so the bars reach from 0.25 to 11.75 and
        // just fit the 12 pixels.
        p.drawLine(QPointF(6, 1.5), QPointF(6, 10.5));
        p.drawLine(QPointF(1.5, 6), QPointF(10.5, 6));
    })};
}

QIcon remove() {
    return {draw(12, [](QPainter& p) {
        p.setPen(QPen(QColor(190, 20, 20), 2.5));
        // The same bar as the level one in add(), so the two icons match side by side.
        p.drawLine(QPointF(1.5, 6), QPointF(10.5, 6));
    })};
}

}  // namespace vesk::app::pictures
