#pragma once

#include "SelvoKit/Image.h"

#include <QImage>
#include <QRectF>

class QPainter;

namespace SelvoApp::PreviewImage {

// The engine's bitmap as a QImage over the same pixels; the pixels live as long as the QImage does.
QImage wrap(const SelvoKit::SharedImage& image);

// The size of a picture as drawn for an EXIF orientation: sides swapped for 5 to 8.
QSizeF displaySize(QSizeF stored, int orientation);

// The rectangle in which content of a size is drawn fitted into a frame, proportions kept, centred.
QRectF fitted(QSizeF content, const QRectF& frame);

// Draws a picture upright for its EXIF orientation, fitted and centred in a frame.
void draw(QPainter& painter, const QRectF& frame, const QImage& image, int orientation);

} // namespace SelvoApp::PreviewImage
