/*
 * Stateless arithmetic linking image pixels, document points, viewport pixels and unit coordinates
 * (0 to 1 across the picture). Centring on a point and panning both end in the same constraining
 * step, so they share one rule for the picture's edges. Divisors that could be zero are replaced
 * or answered early.
 */
#include "SelvoApp/Views/ZoomGeometry.h"

#include <algorithm>

namespace SelvoApp::ZoomGeometry {

QSizeF documentSize(QSize pixels, double backingScale) {
    if (backingScale <= 0) backingScale = 1;
    return {pixels.width() / backingScale, pixels.height() / backingScale};
}

double minimumMagnification(QSizeF viewSize, QSizeF document) {
    const double fit = std::min(viewSize.width() / std::max(document.width(), 1.0),
                                viewSize.height() / std::max(document.height(), 1.0));
    double minimum = fit <= 0.02 ? 0.02 : fit;
    if (minimum > 1.0) minimum = 1.0;
    return minimum;
}

QRectF constrain(QRectF proposed, QSizeF document) {
    const auto clampAxis = [](double origin, double visible, double whole) {
        // A 300-point picture in a 500-point visible part gets origin -100, so 100 points stay
        // free on both sides. This branch also keeps the upper bound below from going negative,
        // which std::clamp does not allow.
        if (whole < visible) return (whole - visible) * 0.5;
        return std::clamp(origin, 0.0, whole - visible);
    };
    proposed.moveLeft(clampAxis(proposed.x(), proposed.width(), document.width()));
    proposed.moveTop(clampAxis(proposed.y(), proposed.height(), document.height()));
    return proposed;
}

QPointF centredOrigin(QPointF unit, QSizeF visible, QSizeF document) {
    const QRectF proposed(unit.x() * document.width() - visible.width() * 0.5,
                          unit.y() * document.height() - visible.height() * 0.5, visible.width(), visible.height());
    return constrain(proposed, document).topLeft();
}

QRectF visibleUnit(const QRectF& bounds, QSizeF document) {
    if (document.width() <= 0 || document.height() <= 0) return {0, 0, 1, 1};
    double x = bounds.x() / document.width();
    double y = bounds.y() / document.height();
    double width = bounds.width() / document.width();
    double height = bounds.height() / document.height();
    // A small centred picture has a negative origin and a visible part larger than itself; it
    // reads as 0 and 1 here.
    if (x <= 0) x = 0;
    if (y <= 0) y = 0;
    if (width > 1) width = 1;
    if (height > 1) height = 1;
    return {x, y, width, height};
}

QPointF panned(const QRectF& bounds, QPointF delta, double magnification, QSizeF document) {
    if (magnification <= 0) magnification = 1;
    QRectF moved = bounds;
    // The picture follows the pointer, so the origin moves the other way: 30 to the right at
    // magnification 2 takes 15 points off x.
    moved.moveTopLeft(bounds.topLeft() - delta / magnification);
    return constrain(moved, document).topLeft();
}

} // namespace SelvoApp::ZoomGeometry
