#pragma once

#include <QPointF>
#include <QRectF>
#include <QSize>

namespace SelvoApp::ZoomGeometry {

constexpr double maximumMagnification = 4.0;

// The picture's size in points: one image pixel on one device pixel at magnification 1.
QSizeF documentSize(QSize pixels, double backingScale);

// The smallest magnification: the one at which the whole picture fits, at least 0.02, at most 1.
double minimumMagnification(QSizeF viewSize, QSizeF document);

// The visible part (document points) kept inside the document; on an axis where the document is smaller
// than the visible part, centred on it instead (a negative origin).
QRectF constrain(QRectF proposed, QSizeF document);

// The origin of the visible part that puts a point (unit coordinates) at its centre, constrained.
QPointF centredOrigin(QPointF unit, QSizeF visible, QSizeF document);

// The visible part in unit coordinates of the picture.
QRectF visibleUnit(const QRectF& bounds, QSizeF document);

// The origin after the pointer moved by `delta` points on screen at magnification `magnification`, constrained.
QPointF panned(const QRectF& bounds, QPointF delta, double magnification, QSizeF document);

} // namespace SelvoApp::ZoomGeometry
