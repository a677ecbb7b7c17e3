/*
 * Supplies the brand colours and the accent, which is kept as one process-wide optional that
 * `setAccent` fills.
 */
#include "LumivexStyle/Brand.h"

#include <QGuiApplication>
#include <QPalette>

#include <optional>

namespace LumivexStyle::Brand {
namespace {

std::optional<QColor>& chosenAccent() {
    static std::optional<QColor> colour;
    return colour;
}

} // namespace

QColor salvex() { return QColor::fromRgbF(0.83f, 0.33f, 0.13f); }
QColor verika() { return QColor::fromRgbF(0.77f, 0.53f, 0.04f); }
QColor mendra() { return QColor::fromRgbF(0.05f, 0.55f, 0.52f); }
QColor ferrix() { return QColor::fromRgbF(0.17f, 0.42f, 0.86f); }
QColor selvo() { return QColor::fromRgbF(0.42f, 0.27f, 0.82f); }

QColor accent() {
    // Without a chosen accent the palette is asked on each call, so a changed platform highlight
    // is picked up.
    if (chosenAccent()) return *chosenAccent();
    return QGuiApplication::palette().color(QPalette::Highlight);
}

void setAccent(const QColor& colour) { chosenAccent() = colour; }

} // namespace LumivexStyle::Brand
