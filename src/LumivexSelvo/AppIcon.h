#pragma once

#include <QIcon>

namespace LumivexSelvo {

// The application's icon, drawn in its brand colour.
QIcon appIcon();

} // namespace LumivexSelvo
