#pragma once

#include <QIcon>
#include <QPixmap>

class QPainter;

// The program's own pictures: the icon and the small pictures of the
// caption-less buttons, drawn in code, and the logo.
namespace vesk::app::pictures {

// Paints the program's icon into a size x size square with antialiasing on.
void paintProgramIcon(QPainter& p, int size);
QIcon programIcon();
// The logo of the Files page, 487 x 23.
QPixmap logo();
QIcon browse();
QIcon open();
QIcon save();
QIcon cut();
QIcon copy();
QIcon paste();
QIcon add();
QIcon remove();

}  // namespace vesk::app::pictures
