/*
 * Draws a small map of the zoomed picture and turns presses and drags on it into requests for a
 * new centre. Painting and input share one fitted rectangle: paintEvent maps the visible part from
 * unit coordinates onto it, and ask maps a mouse position back. The zoom state is held by
 * reference, and its changed signal repaints the marker; the thumbnail appears once the feed
 * reports its key.
 */
#include "SelvoApp/Views/Navigator.h"

#include "LumivexStyle/Brand.h"
#include "LumivexStyle/TextStyles.h"
#include "SelvoApp/Views/PreviewFeed.h"
#include "SelvoApp/Views/PreviewImage.h"
#include "SelvoApp/Views/ZoomState.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace SelvoApp {

namespace {

constexpr double padding = 6;
constexpr double labelInset = 10;

double surface(const QRectF& rect) { return rect.isEmpty() ? 0 : rect.width() * rect.height(); }

} // namespace

Navigator::Navigator(const SelvoKit::Shot& navigatedShot, QSizeF displaySize, ZoomState& zoomState,
                     PreviewFeed& previewFeed, QWidget* parent)
    : QWidget(parent), shot(navigatedShot), display(displaySize), state(zoomState), feed(previewFeed) {
    // The thumbnail area plus padding on both sides: 192 by 142.
    setFixedSize(int(area.width() + 2 * padding), int(area.height() + 2 * padding));
    connect(&state, &ZoomState::changed, this, qOverload<>(&QWidget::update));
    connect(&feed, &PreviewFeed::ready, this, [this](const QString& key) {
        // The feed announces every preview it finishes, so others are ignored here.
        if (key == PreviewFeed::key(shot, PreviewFeed::thumbnailPixels)) update();
    });
    // Only the ticket is kept; paintEvent looks the picture up in the cache again when it draws.
    if (!feed.cached(shot, PreviewFeed::thumbnailPixels)) thumbnail = feed.request(shot, PreviewFeed::thumbnailPixels);
}

QRectF Navigator::fittedRect(QSizeF size, QSizeF areaSize) {
    const QRectF whole(QPointF(), areaSize);
    // An unknown size uses the whole area, so request does not divide by a zero width or height.
    if (size.width() < 1 || size.height() < 1) return whole;
    return PreviewImage::fitted(size, whole);
}

QRectF Navigator::visibleRect(const QRectF& fitted, const QRectF& visible) {
    double width = visible.width() * fitted.width();
    double height = visible.height() * fitted.height();
    // At a fitted width of 180, a visible share of 0.02 would be 3.6 wide and becomes 8. The
    // centre below is computed from the true share, so widening does not shift the marker, though
    // it may stick out past the thumbnail's edge.
    if (width <= 8) width = 8;
    if (height <= 8) height = 8;
    const QPointF centre(fitted.left() + (visible.x() + visible.width() * 0.5) * fitted.width(),
                         fitted.top() + (visible.y() + visible.height() * 0.5) * fitted.height());
    return {centre.x() - width / 2, centre.y() - height / 2, width, height};
}

QPointF Navigator::request(QPointF location, const QRectF& fitted) {
    // The result is not limited to 0 to 1: with the left edge at 0 and a width of 180, a drag to x
    // -18 gives -0.1.
    return {(location.x() - fitted.left()) / fitted.width(), (location.y() - fitted.top()) / fitted.height()};
}

QString Navigator::percentLabel(double magnification) {
    // Rounded to whole percent, so 0.666 reads 67%.
    return QString::number(std::llround(magnification * 100)) + QLatin1Char('%');
}

QRectF Navigator::labelRect(QSizeF label, const QRectF& box, const QRectF& marked) {
    const double left = box.left() + labelInset;
    const double right = box.right() - labelInset - label.width();
    const double top = box.top() + labelInset;
    const double bottom = box.bottom() - labelInset - label.height();
    const QRectF covered = marked.adjusted(-2, -2, 2, 2); // with its outline
    QRectF best;
    double least = 0;
    for (const QPointF corner : {QPointF(left, top), QPointF(right, top), QPointF(right, bottom), QPointF(left, bottom)}) {
        const QRectF place(corner, label);
        const double overlap = surface(place.intersected(covered));
        // The first corner is taken as it comes, and a later one must be strictly better, so ties
        // go to the earlier corner. With a 40 by 16 label in a 192 by 142 box and a marker at (6,
        // 6) sized 60 by 50, the top-left corner overlaps by 640 and the top-right by 0, so the
        // top-right wins.
        if (best.isNull() || overlap < least) {
            best = place;
            least = overlap;
        }
    }
    return best;
}

void Navigator::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(QRectF(rect()), 8, 8);
    painter.fillPath(box, QColor::fromRgbF(0, 0, 0, 0.6f));

    const QRectF thumbnail(QPointF(padding, padding), area);
    if (const auto preview = feed.cached(shot, PreviewFeed::thumbnailPixels)) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        PreviewImage::draw(painter, thumbnail, preview->image, preview->orientation);
    }
    // Shifted by the padding from thumbnail coordinates to widget coordinates; ask makes the
    // opposite shift.
    const QRectF fitted = fittedRect(display, area).translated(padding, padding);
    const QRectF marked = visibleRect(fitted, state.visible());
    painter.fillRect(marked, QColor::fromRgbF(1, 1, 1, 0.12f));
    // A dark line around the accent border, so the rectangle reads on bright skies and walls alike.
    painter.setPen(QPen(QColor::fromRgbF(0, 0, 0, 0.6f), 1));
    painter.drawRect(marked.adjusted(-0.5, -0.5, 0.5, 0.5));
    painter.setPen(QPen(LumivexStyle::Brand::accent(), 2));
    // Inset by 1, the 2-wide pen lies just inside the rectangle and meets the dark line just
    // outside it without covering it.
    painter.drawRect(marked.adjusted(1, 1, -1, -1));

    const QFont label = LumivexStyle::textFont(LumivexStyle::TextStyle::caption2, QFont::Bold);
    const QString text = percentLabel(state.magnification());
    const QFontMetricsF metrics(label);
    const QRectF capsule =
        labelRect({metrics.horizontalAdvance(text) + 12, metrics.height() + 4}, QRectF(rect()), marked);
    QPainterPath pill;
    pill.addRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    painter.fillPath(pill, QColor::fromRgbF(0, 0, 0, 0.6f));
    painter.setPen(Qt::white);
    painter.setFont(label);
    painter.drawText(capsule, Qt::AlignCenter, text);
}

void Navigator::ask(QPointF inBox) {
    const QPointF location = inBox - QPointF(padding, padding);
    state.setCentreRequest(request(location, fittedRect(display, area)));
}

void Navigator::mousePressEvent(QMouseEvent* event) { ask(event->position()); }
void Navigator::mouseMoveEvent(QMouseEvent* event) {
    // A press of any button moves the view, but dragging needs the left one held.
    if (event->buttons() & Qt::LeftButton) ask(event->position());
}

} // namespace SelvoApp
