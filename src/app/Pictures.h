#pragma once

#include <QIcon>
#include <QPixmap>

// The program's own pictures, drawn in code: the icon, the logo and the small
// pictures of the caption-less buttons.
namespace vesk::app::pictures {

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
