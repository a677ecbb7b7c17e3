#pragma once

#include "SelvoApp/Views/PreviewFeed.h"

#include <QCache>
#include <QImage>
#include <QRectF>

class QPainter;

namespace SelvoApp {

// Previews scaled smoothly to the size they are drawn at, kept for the next paints, so that scrolling through
// cells already seen only copies pixels.
class ScaledPictures {
public:
    // The format the raster painter draws without converting.
    static constexpr QImage::Format paintFormat = QImage::Format_ARGB32_Premultiplied;

    explicit ScaledPictures(int megabytes = 96);

    // Draws a preview upright, fitted into a frame, scaling it once per key and size.
    void draw(QPainter& painter, const QRectF& frame, const QString& key, const ShownPreview& preview);

    // The pixel size at which the stored picture is drawn into a frame (stored orientation).
    static QSize pixelsFor(const ShownPreview& preview, const QRectF& frame, double deviceScale);
    // The stored picture scaled smoothly to a pixel size; the picture itself when that would enlarge it.
    static QImage scaledTo(const QImage& picture, QSize pixels, double deviceScale);

private:
    QCache<QString, QImage> pictures;
};

} // namespace SelvoApp
