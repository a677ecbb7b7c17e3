#pragma once

#include "SelvoKit/Rating.h"

#include <QColor>

namespace SelvoApp::NamedColours {

QColor red();
QColor orange();
QColor yellow();
QColor green();
QColor blue();
QColor purple();

// The colour of a colour label; transparent for none.
QColor of(SelvoKit::Rating::Label label);

} // namespace SelvoApp::NamedColours
