// The program's icon: land plots of a cadastral map on a green ground with
// a survey marker. Drawn in code so that the window icon and the icons of
// the installation (written at build time) are the same picture.
#pragma once

#include <QIcon>
#include <QImage>

// The icon as a square image of `size` pixels (transparent corners).
QImage drawProgramIcon(int size);

// The icon in the sizes desktops ask for.
QIcon programIcon();
