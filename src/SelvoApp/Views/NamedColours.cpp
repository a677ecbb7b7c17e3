/*
 * Holds the fixed RGB values of the named colours and maps rating labels to them.
 */
#include "SelvoApp/Views/NamedColours.h"

namespace SelvoApp::NamedColours {

QColor red() { return {255, 59, 48}; }
QColor orange() { return {255, 149, 0}; }
QColor yellow() { return {255, 204, 0}; }
QColor green() { return {40, 205, 65}; }
QColor blue() { return {0, 122, 255}; }
QColor purple() { return {175, 82, 222}; }

QColor of(SelvoKit::Rating::Label label) {
    using Label = SelvoKit::Rating::Label;
    switch (label) {
    case Label::red: return red();
    case Label::yellow: return yellow();
    case Label::green: return green();
    case Label::blue: return blue();
    case Label::purple: return purple();
    case Label::none: break;
    }
    // Reached for none; with no default case in the switch, compilers can warn when a new label is
    // left out.
    return Qt::transparent;
}

} // namespace SelvoApp::NamedColours
