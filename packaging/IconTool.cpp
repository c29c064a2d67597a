// Writes the program's icon, as the program draws it, into the hicolor icon
// theme's layout: <folder>/<n>x<n>/apps/vesk.png for each installed size.
#include <QDir>
#include <QImage>
#include <QPainter>
#include <cstdio>

#include "app/Pictures.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("Usage: vesk-icon-tool folder\n", stderr);
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        vesk::app::pictures::paintProgramIcon(p, size);
        p.end();
        const QString folder = QString("%1/%2x%2/apps").arg(root).arg(size);
        if (!QDir().mkpath(folder) || !image.save(folder + "/vesk.png", "PNG")) {
            std::fprintf(stderr, "Cannot write %s/vesk.png\n", qPrintable(folder));
            return 1;
        }
    }
    return 0;
}
