/*
 * Wraps engine bitmaps as QImages and draws pictures upright inside a frame. draw() takes the
 * upright size from displaySize(), lets fitted() place it, then turns the painter about the
 * target's centre and draws the stored pixels there.
 */
#include "SelvoApp/Views/PreviewImage.h"

#include <QPainter>

#include <algorithm>

namespace SelvoApp::PreviewImage {

QImage wrap(const SelvoKit::SharedImage& image) {
    if (!image || image->width() <= 0 || image->height() <= 0) return {};
    // The heap copy shares ownership of the pixels, and the QImage's cleanup function deletes it
    // once the last QImage using the buffer is gone.
    auto* keeper = new SelvoKit::SharedImage(image);
    return QImage(
        image->pixels(), image->width(), image->height(), qsizetype(image->bytesPerRow()),
        QImage::Format_RGBA8888_Premultiplied, [](void* held) { delete static_cast<SelvoKit::SharedImage*>(held); },
        keeper);
}

QSizeF displaySize(QSizeF stored, int orientation) {
    return orientation >= 5 && orientation <= 8 ? stored.transposed() : stored;
}

QRectF fitted(QSizeF content, const QRectF& frame) {
    if (content.width() <= 0 || content.height() <= 0) return frame;
    const double scale = std::min(frame.width() / content.width(), frame.height() / content.height());
    const QSizeF size = content * scale;
    return {frame.x() + (frame.width() - size.width()) / 2, frame.y() + (frame.height() - size.height()) / 2,
            size.width(), size.height()};
}

void draw(QPainter& painter, const QRectF& frame, const QImage& image, int orientation) {
    if (image.isNull()) return;
    if (orientation < 1 || orientation > 8) orientation = 1;
    const QRectF target = fitted(displaySize(image.size(), orientation), frame);
    const bool swapped = orientation >= 5;
    // The rectangle is drawn in turned coordinates, so its sides swap back: a 225×300 target is
    // drawn as 300×225.
    const QSizeF drawn = swapped ? target.size().transposed() : target.size();
    painter.save();
    painter.translate(target.center());
    switch (orientation) {
    case 2: painter.scale(-1, 1); break;
    case 3: painter.rotate(180); break;
    case 4: painter.scale(1, -1); break;
    // The call nearest the drawing applies first: (x, y) is mirrored to (-x, y), then turned to
    // (y, x).
    case 5: painter.rotate(-90); painter.scale(-1, 1); break;
    case 6: painter.rotate(90); break;
    case 7: painter.rotate(90); painter.scale(-1, 1); break;
    case 8: painter.rotate(-90); break;
    default: break;
    }
    painter.drawImage(QRectF(-drawn.width() / 2, -drawn.height() / 2, drawn.width(), drawn.height()), image);
    painter.restore();
}

} // namespace SelvoApp::PreviewImage
