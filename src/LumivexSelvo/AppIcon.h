#pragma once

#include <QIcon>
#include <QPixmap>

namespace LumivexSelvo {

// The application's icon, drawn in its brand colour: at one size, and at every size the window asks for.
QPixmap drawnIcon(int size);
QIcon appIcon();

} // namespace LumivexSelvo
