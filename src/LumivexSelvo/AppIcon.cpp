/*
 * Paints the icon from vector shapes laid out on a 64-unit grid, so one drawing serves different
 * pixel sizes. `appIcon` repeats it for a list of sizes, which lets Qt pick a pixmap near the size
 * needed instead of scaling a single image far.
 */
#include "LumivexSelvo/AppIcon.h"

#include "LumivexStyle/Brand.h"

#include <QPainter>
#include <QPainterPath>

namespace LumivexSelvo {

QPixmap drawnIcon(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Pixels per grid unit: at size 128 it is 2, so the tile starts 4 pixels in, is 120 wide and
    // has corners of radius 28.
    const double s = size / 64.0;
    QPainterPath tile;
    tile.addRoundedRect(QRectF(2 * s, 2 * s, 60 * s, 60 * s), 14 * s, 14 * s);
    QLinearGradient fill(0, 0, size, size);
    fill.setColorAt(0, LumivexStyle::Brand::selvo().lighter(125));
    fill.setColorAt(1, LumivexStyle::Brand::selvo().darker(115));
    painter.fillPath(tile, fill);
    // Three stacked frames, the front one picked.
    painter.setPen(QPen(QColor(255, 255, 255, 110), 2.5 * s));
    // The back frames are outlines; the filled front one covers part of them, so it has to be
    // drawn later.
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(20 * s, 12 * s, 30 * s, 22 * s), 3 * s, 3 * s);
    painter.drawRoundedRect(QRectF(16 * s, 17 * s, 30 * s, 22 * s), 3 * s, 3 * s);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(QRectF(12 * s, 22 * s, 32 * s, 24 * s), 3 * s, 3 * s);
    QPen tick(LumivexStyle::Brand::selvo(), 4 * s, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(tick);
    QPainterPath check;
    check.moveTo(20 * s, 34 * s);
    check.lineTo(26 * s, 40 * s);
    check.lineTo(37 * s, 28 * s);
    painter.drawPath(check);
    return pixmap;
}

QIcon appIcon() {
    QIcon icon;
    for (const int size : {16, 32, 44, 64, 88, 128, 256}) icon.addPixmap(drawnIcon(size));
    return icon;
}

} // namespace LumivexSelvo
