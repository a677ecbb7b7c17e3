/*
 * Caches previews already scaled to their drawn size. draw() looks a picture up by key, frame size
 * and device scale, and on a miss scales it at once on the calling thread. The two static
 * functions hold the size and scaling steps without touching the cache, so they also work off the
 * GUI thread.
 */
#include "SelvoApp/Views/ScaledPictures.h"

#include "SelvoApp/Views/PreviewImage.h"

#include <QPainter>
#include <QPaintDevice>

#include <cmath>

namespace SelvoApp {

// Costs are counted in KiB, so 96 megabytes becomes a limit of 98304.
ScaledPictures::ScaledPictures(int megabytes) : pictures(megabytes * 1024) {}

QSize ScaledPictures::pixelsFor(const ShownPreview& preview, const QRectF& frame, double deviceScale) {
    const QSizeF drawn =
        PreviewImage::fitted(PreviewImage::displaySize(preview.image.size(), preview.orientation), frame).size();
    // Turns the upright size back to the stored sides: 4000×3000 at orientation 6 in a 300×300
    // frame is drawn 225×300, stored 300×225, and 600×450 pixels at scale 2.
    const QSizeF stored = PreviewImage::displaySize(drawn, preview.orientation) * deviceScale;
    return {std::max(1, int(std::lround(stored.width()))), std::max(1, int(std::lround(stored.height())))};
}

QImage ScaledPictures::scaledTo(const QImage& picture, QSize pixels, double deviceScale) {
    // Kept in the painter's own format, so that drawing it converts nothing.
    if (pixels.width() >= picture.width()) return picture.convertToFormat(paintFormat);
    QImage scaled(pixels, paintFormat);
    scaled.fill(Qt::transparent);
    {
        QPainter painter(&scaled);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(QPointF(), QSizeF(pixels)), picture);
    }
    scaled.setDevicePixelRatio(deviceScale);
    return scaled;
}

void ScaledPictures::draw(QPainter& painter, const QRectF& frame, const QString& key, const ShownPreview& preview) {
    const double deviceScale = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QString sized = key + QLatin1Char('@') + QString::number(frame.width()) + QLatin1Char('x') +
                          QString::number(frame.height()) + QLatin1Char('@') + QString::number(deviceScale);
    QImage* picture = pictures.object(sized);
    if (!picture) {
        picture = new QImage(scaledTo(preview.image, pixelsFor(preview, frame, deviceScale), deviceScale));
        pictures.insert(sized, picture, std::max<qsizetype>(1, picture->sizeInBytes() / 1024));
        // insert() takes ownership and deletes at once a picture costing more than the whole
        // cache, so the pointer must be fetched again before use.
        picture = pictures.object(sized);
        if (!picture) {
            PreviewImage::draw(painter, frame, preview.image, preview.orientation);
            return;
        }
    }
    PreviewImage::draw(painter, frame, *picture, preview.orientation);
}

} // namespace SelvoApp
