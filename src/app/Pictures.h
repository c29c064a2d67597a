#pragma once

#include <QIcon>
#include <QPixmap>

class QPainter;

// The program's own pictures, drawn in code: the icon, the logo and the small
// pictures of the caption-less buttons.
namespace vesk::app::pictures {

// Paints the program's icon into a size x size square with antialiasing on.
void paintProgramIcon(QPainter& p, int size);
QIcon programIcon();
QPixmap logo(int width, int height);
QIcon browse();
QIcon open();
QIcon save();
QIcon cut();
QIcon copy();
QIcon paste();
QIcon add();
QIcon remove();

}  // namespace vesk::app::pictures
