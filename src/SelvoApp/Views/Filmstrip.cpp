/*
 * Paints the visible shots as one row of cells, without a widget per cell. paintEvent() derives
 * the cells in view from the scroll bar, draws pictures from the feed's cache and requests missing
 * ones; the feed's ready signal causes another paint that finds them. Scroll range, centring,
 * clicks and painting all rest on the same pitch of cell width plus spacing. While hidden the
 * strip holds no requests and skips refresh(), so showEvent() has to catch up.
 */
#include "SelvoApp/Views/Filmstrip.h"

#include "LumivexStyle/Brand.h"
#include "SelvoApp/SelvoModel.h"
#include "SelvoApp/Views/PreviewFeed.h"
#include "SelvoApp/Views/Placeholder.h"
#include "SelvoApp/Views/RatingBadges.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QVariantAnimation>

namespace SelvoApp {

// requests is built from the feed member, so feed must stay declared before it.
Filmstrip::Filmstrip(SelvoModel& shownModel, PreviewFeed& previewFeed, QWidget* parent)
    : QAbstractScrollArea(parent), model(shownModel), feed(previewFeed), scrolling(new QVariantAnimation(this)),
      requests(feed, PreviewFeed::thumbnailPixels) {
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    setFixedHeight(stripHeight);
    viewport()->setBackgroundRole(QPalette::Window);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scrolling->setDuration(150);
    scrolling->setEasingCurve(QEasingCurve::OutCubic);
    connect(scrolling, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { horizontalScrollBar()->setValue(value.toInt()); });
    // The cells moved: what they asked for is asked again by the cells then in view.
    connect(&model, &SelvoModel::visibleShotsChanged, this, [this] {
        requests.dropAll();
        requests.showAnew();
    });
    connect(&model, &SelvoModel::changed, this, &Filmstrip::refresh);
    connect(&model, &SelvoModel::selectionChanged, this, [this] {
        // The scroll range has to be current first, because centreSelection() keeps its target
        // within it.
        refresh();
        centreSelection(true);
    });
    connect(&feed, &PreviewFeed::ready, this, [this](const QString& key, const std::optional<ShownPreview>& preview) {
        // A failure is noted before the repaint, which would otherwise ask for the same picture
        // again.
        requests.answered(key, preview.has_value());
        viewport()->update();
    });
    refresh();
}

void Filmstrip::refresh() {
    // A hidden view catches up when it is shown again.
    if (!isVisible()) return;
    const int count = int(model.visibleCount());
    // cellLeft(count) is where one more cell would start, so the last gap comes off and the right
    // padding goes on. Three cells give 358 - 6 + 10 = 362.
    const int content = count == 0 ? 0 : cellLeft(count) - spacing + horizontalPadding;
    horizontalScrollBar()->setRange(0, qMax(0, content - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    horizontalScrollBar()->setSingleStep(cellSize.width() + spacing);
    viewport()->update();
}

int Filmstrip::cellTop() const { return (viewport()->height() - cellSize.height()) / 2; }

QRect Filmstrip::cellRect(int index) const {
    return {QPoint(cellLeft(index) - horizontalScrollBar()->value(), cellTop()), cellSize};
}

std::optional<QRect> Filmstrip::cellRect(const std::string& id) const {
    const auto index = model.visibleIndex(id);
    if (!index) return std::nullopt;
    return cellRect(int(*index));
}

void Filmstrip::centreSelection(bool animated) {
    const auto& selection = model.selection();
    if (!selection) return;
    const auto cell = cellRect(*selection);
    if (!cell) return;
    const int current = horizontalScrollBar()->value();
    // The cell is in viewport coordinates, so adding the current scroll value turns its centre
    // into content coordinates. With a viewport 600 wide and the strip at 0, cell 10 has its
    // centre at 1224 and the target is 924; for cell 0 the result is negative and is held at the
    // minimum.
    const int target = qBound(horizontalScrollBar()->minimum(), current + cell->center().x() - viewport()->width() / 2,
                              horizontalScrollBar()->maximum());
    // A running animation would overwrite a direct jump with its next value.
    scrolling->stop();
    if (!animated || !isVisible()) {
        horizontalScrollBar()->setValue(target);
        return;
    }
    scrolling->setStartValue(current);
    scrolling->setEndValue(target);
    scrolling->start();
}

void Filmstrip::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    refresh();
}

void Filmstrip::showEvent(QShowEvent* event) {
    QAbstractScrollArea::showEvent(event);
    requests.showAnew();
    refresh();
    // Jumps without animation, so the strip appears with the selection already in place.
    centreSelection(false);
}

void Filmstrip::hideEvent(QHideEvent* event) {
    QAbstractScrollArea::hideEvent(event);
    requests.dropAll();
}

// Nothing is shifted here; the whole viewport is repainted, and that paint withdraws the requests
// of cells that went out of view.
void Filmstrip::scrollContentsBy(int, int) {
    requests.showAnew();
    viewport()->update();
}

void Filmstrip::wheelEvent(QWheelEvent* event) {
    // A vertical wheel moves the strip sideways.
    QWheelEvent sideways(event->position(), event->globalPosition(), event->pixelDelta().transposed(),
                         event->angleDelta().transposed(), event->buttons(), event->modifiers(), event->phase(),
                         event->inverted());
    // Only a purely vertical turn is swapped, (0, 120) becoming (120, 0); a movement with a
    // sideways part goes on unchanged.
    QAbstractScrollArea::wheelEvent(event->angleDelta().x() == 0 ? &sideways : event);
}

void Filmstrip::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const QPoint point = event->position().toPoint();
    const int x = point.x() + horizontalScrollBar()->value() - horizontalPadding;
    // Negative x is handled apart because division rounds towards zero: -5 / 116 would give cell 0
    // for a click in the left padding. A click in a gap, such as x = 112, also yields index 0, but
    // the cellRect() test below rejects it.
    const int index = x < 0 ? -1 : x / (cellSize.width() + spacing);
    if (index >= 0 && index < int(model.visibleCount()) && cellRect(index).contains(point))
        model.setSelection(model.visibleShot(std::size_t(index)).id);
}

void Filmstrip::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const int offset = horizontalScrollBar()->value();
    const int pitch = cellSize.width() + spacing;
    // At offset 500 and width 600 this gives first = 4 and last = 10, so cells 4 to 9 are painted,
    // those cut off at the edges included.
    const int first = qMax(0, (offset - horizontalPadding) / pitch);
    const int last = qMin(int(model.visibleCount()), (offset + viewport()->width() - horizontalPadding) / pitch + 1);
    for (int i = first; i < last; ++i) {
        const auto& shot = model.visibleShot(std::size_t(i));
        const QRectF cell(cellRect(i));
        const SelvoKit::Rating rating = model.rating(shot.id);
        painter.setOpacity(rating.flag == SelvoKit::Rating::Flag::reject ? 0.35 : 1.0);
        const QString key = PreviewFeed::key(shot, PreviewFeed::thumbnailPixels);
        if (const auto preview = feed.cached(shot, PreviewFeed::thumbnailPixels)) {
            pictures.draw(painter, cell, key, *preview);
        } else {
            Placeholder::fill(painter, cell);
            if (requests.failed(key)) Placeholder::paintUnreadable(painter, cell);
            else requests.ask(shot, i);
        }
        // Only the picture of a rejected shot is dimmed; badges and border keep their full
        // strength.
        painter.setOpacity(1.0);
        const QSize badges = RatingBadges::measure(rating);
        RatingBadges::paint(painter, QPointF(cell.left() + 3, cell.bottom() - 3 - badges.height()), rating);
        if (model.selection() == shot.id) {
            QPainterPath border;
            border.addRoundedRect(cell.adjusted(1, 1, -1, -1), 4, 4);
            painter.strokePath(border, QPen(LumivexStyle::Brand::accent(), 2));
        }
    }
    // The loop covers the whole viewport and not just the area to repaint, so anything outside
    // this range really is out of view.
    requests.keepOnly(first, last);
}

} // namespace SelvoApp
