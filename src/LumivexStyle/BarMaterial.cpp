/*
 * Paints a bar in the window colour, shifted slightly and at 92% opacity.
 */
#include "LumivexStyle/BarMaterial.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>

namespace LumivexStyle {

BarMaterial::BarMaterial(QWidget* parent) : QWidget(parent) {}

QColor BarMaterial::colour() {
    const QPalette palette = QGuiApplication::palette();
    QColor bar = palette.color(QPalette::Window);
    // Lightness runs from 0 to 255: light themes are darkened by a factor of 1.04, dark ones
    // brightened by 15%.
    bar = bar.lightness() > 128 ? bar.darker(104) : bar.lighter(115);
    bar.setAlphaF(0.92f);
    return bar;
}

void BarMaterial::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), colour());
}

} // namespace LumivexStyle
