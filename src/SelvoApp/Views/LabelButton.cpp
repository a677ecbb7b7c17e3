/*
 * Draws a round colour button and rings it while it is marked current. A click does not move the
 * ring; that takes a call to setCurrent, which repaints only on a real change.
 */
#include "SelvoApp/Views/LabelButton.h"

#include "LumivexStyle/TextStyles.h"
#include "SelvoApp/Views/NamedColours.h"

#include <QPainter>

namespace SelvoApp {

LabelButton::LabelButton(SelvoKit::Rating::Label shownLabel, QWidget* parent) : QToolButton(parent), label(shownLabel) {
    setFixedSize(18, 18);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
}

void LabelButton::setCurrent(bool on) {
    if (on == current) return;
    current = on;
    update();
}

void LabelButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(NamedColours::of(label));
    painter.drawEllipse(QRectF(0, 0, 18, 18));
    if (!current) return;
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(LumivexStyle::withOpacity(LumivexStyle::textColour(LumivexStyle::TextColour::primary), 0.9), 2));
    // The 2-wide pen is centred on this 16-wide circle, so the ring spans 0 to 18 and stays within
    // the button.
    painter.drawEllipse(QRectF(1, 1, 16, 16));
}

} // namespace SelvoApp
