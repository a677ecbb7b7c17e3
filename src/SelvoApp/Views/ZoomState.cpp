/*
 * Stores the shared zoom values and signals real changes; a centre request signals even when
 * repeated, and clearing it emits only changed.
 */
#include "SelvoApp/Views/ZoomState.h"

namespace SelvoApp {

void ZoomState::setVisible(const QRectF& part) {
    if (part == visiblePart) return;
    visiblePart = part;
    emit changed();
}

void ZoomState::setMagnification(double value) {
    if (value == zoom) return;
    zoom = value;
    emit changed();
}

void ZoomState::setCentreRequest(std::optional<QPointF> point) {
    request = point;
    emit changed();
    if (point) emit centreRequested();
}

} // namespace SelvoApp
