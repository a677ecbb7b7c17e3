/*
 * A timer advances a frame counter, and each repaint draws twelve spokes that fade with their
 * distance behind the leading one. The timer runs from the show event to the hide event. The
 * drawing itself is static and takes the frame as an argument, so it needs no widget.
 */
#include "LumivexStyle/Spinner.h"

#include "LumivexStyle/TextStyles.h"

#include <QPainter>

#include <cmath>
#include <numbers>

namespace LumivexStyle {

namespace {
constexpr int spokes = 12;
}

Spinner::Spinner(Size spinnerSize, QWidget* parent) : QWidget(parent), size(spinnerSize) {
    setFixedSize(sizeHint());
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Twelve frames of 80 ms make one turn in 960 ms.
    timer.setInterval(80);
    connect(&timer, &QTimer::timeout, this, [this] {
        frame = (frame + 1) % spokes;
        update();
    });
}

int Spinner::diameter(Size size) {
    switch (size) {
    case Size::mini: return 10;
    case Size::small: return 16;
    case Size::regular: return 32;
    }
    return 32;
}

QSize Spinner::sizeHint() const { return {diameter(size), diameter(size)}; }

void Spinner::paintFrame(QPainter& painter, const QRectF& rect, int frame, const QColor& colour) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const double radius = std::min(rect.width(), rect.height()) / 2.0;
    const QPointF centre = rect.center();
    QPen pen(colour);
    pen.setCapStyle(Qt::RoundCap);
    pen.setWidthF(std::max(1.2, radius / 4.5));
    for (int spoke = 0; spoke < spokes; ++spoke) {
        const double angle = 2.0 * std::numbers::pi * spoke / spokes;
        // Adding spokes keeps the remainder from going negative: frame 2 and spoke 5 give (2 - 5 +
        // 12) % 12 = 9, hence an opacity factor of 1 - 0.75 * 9 / 12 = 0.4375.
        const int age = (frame - spoke + spokes) % spokes;
        QColor ink = colour;
        ink.setAlphaF(static_cast<float>(colour.alphaF() * (1.0 - 0.75 * age / spokes)));
        pen.setColor(ink);
        painter.setPen(pen);
        // Spoke 0 points up and the following ones run clockwise, since y grows downwards.
        const QPointF direction(std::sin(angle), -std::cos(angle));
        painter.drawLine(centre + direction * radius * 0.5, centre + direction * (radius - pen.widthF() / 2));
    }
    painter.restore();
}

void Spinner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintFrame(painter, rect(), frame, textColour(TextColour::secondary));
}

void Spinner::showEvent(QShowEvent*) { timer.start(); }
void Spinner::hideEvent(QHideEvent*) { timer.stop(); }

} // namespace LumivexStyle
