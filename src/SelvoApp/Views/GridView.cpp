/*
 * Paints the model's visible shots straight onto the viewport, working out a fresh GridGeometry
 * from the current width and cell count whenever positions are needed. Model signals lead to
 * refresh(), which sets the scroll range and repaints. While painting, a cell whose picture is not
 * cached asks for it through `requests`; the feed's ready signal records the answer and repaints,
 * so the cell then finds its picture or its failure. Geometry speaks in content coordinates, and
 * subtracting the scroll bar's value gives viewport ones.
 */
#include "SelvoApp/Views/GridView.h"

#include "LumivexStyle/Brand.h"
#include "LumivexStyle/TextStyles.h"
#include "SelvoApp/SelvoModel.h"
#include "SelvoApp/Views/CheckBadges.h"
#include "SelvoApp/Views/PreviewFeed.h"
#include "SelvoApp/Views/Placeholder.h"
#include "SelvoApp/Views/RatingBadges.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QVariantAnimation>

#include <cmath>

namespace SelvoApp {

using LumivexStyle::TextColour;
using LumivexStyle::TextStyle;

namespace {

QFont nameFont() { return LumivexStyle::textFont(TextStyle::caption); }
QFont kindsFont() { return LumivexStyle::textFont(TextStyle::caption2); }

double nameRowHeight() {
    // Measured with five stars, a flag and a label rather than with a shot's own rating, so that
    // one row height serves all cells.
    return std::max<double>(QFontMetrics(nameFont()).height(), RatingBadges::measure({5, SelvoKit::Rating::Flag::pick,
                                                                                     SelvoKit::Rating::Label::red})
                                                                  .height());
}

} // namespace

// Members are initialised in the order the class declares them: `feed` has to stay before
// `requests`, and both row heights before `cellHeight`, which is computed from them.
GridView::GridView(SelvoModel& shownModel, PreviewFeed& previewFeed, QWidget* parent)
    : QAbstractScrollArea(parent), model(shownModel), feed(previewFeed), requests(feed, PreviewFeed::thumbnailPixels),
      nameHeight(nameRowHeight()), kindsHeight(QFontMetrics(kindsFont()).height()),
      cellHeight(GridGeometry::cellHeight(nameHeight, kindsHeight)),
      scrolling(new QVariantAnimation(this)) {
    setFrameShape(QFrame::NoFrame);
    // Neither the grid nor its viewport takes keyboard focus, so a click on a cell leaves the
    // focus where it was.
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A bar that came and went with the content's height would change the viewport's width, and
    // with it the columns and that same height.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    viewport()->setFocusPolicy(Qt::NoFocus);
    spinnerTimer.setInterval(80);
    connect(&spinnerTimer, &QTimer::timeout, this, [this] {
        // Twelve frames of 80 ms make one turn in 960 ms. The timer is started and stopped by
        // paintEvent, according to whether a painted cell waits.
        spinnerFrame = (spinnerFrame + 1) % 12;
        viewport()->update();
    });
    scrolling->setDuration(150);
    scrolling->setEasingCurve(QEasingCurve::OutCubic);
    connect(scrolling, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { verticalScrollBar()->setValue(value.toInt()); });
    // The cells moved: what they asked for is asked again by the cells then in view.
    connect(&model, &SelvoModel::visibleShotsChanged, this, [this] {
        requests.dropAll();
        requests.showAnew();
    });
    connect(&model, &SelvoModel::changed, this, &GridView::refresh);
    connect(&model, &SelvoModel::selectionChanged, this, [this] {
        // The refresh goes first: it brings the scroll range up to date, and the bar clamps
        // whatever value scrollToSelection gives it to that range.
        refresh();
        scrollToSelection(true);
    });
    connect(&feed, &PreviewFeed::ready, this, [this](const QString& key, const std::optional<ShownPreview>& preview) {
        // An empty preview is recorded as a failure, so that paintCell can show the unreadable
        // placeholder instead of a spinner.
        requests.answered(key, preview.has_value());
        viewport()->update();
    });
    refresh();
}

GridGeometry GridView::geometry() const { return {double(viewport()->width()), cellCount(), cellHeight}; }

int GridView::cellCount() const { return int(model.visibleCount()); }

const SelvoKit::Shot& GridView::shotInCell(int index) const { return model.visibleShot(std::size_t(index)); }

void GridView::refresh() {
    // A hidden view catches up when it is shown again.
    if (!isVisible()) return;
    layoutContent();
    viewport()->update();
}

void GridView::layoutContent() {
    // Kept for resizeAnchor, which needs the old width to work out where the cells stood before
    // the next resize.
    laidOutWidth = viewport()->width();
    const GridGeometry grid = geometry();
    // The last value puts the end of the content at the bottom of the view: 1000.5 of content in a
    // view 400 high gives 0 to 601. Content shorter than the view gives an empty range.
    verticalScrollBar()->setRange(0, qMax(0, int(std::ceil(grid.contentHeight())) - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setSingleStep(int(cellHeight / 4));
}

void GridView::reportColumns() {
    columnCount = GridGeometry::columns(viewport()->width());
    emit columnsChanged(columnCount);
}

void GridView::resizeEvent(QResizeEvent* event) {
    // The anchor has to be taken before layoutContent, which overwrites `laidOutWidth` and may
    // clamp the scroll value. Restoring it comes last, as it needs the new range.
    const auto anchor = resizeAnchor();
    QAbstractScrollArea::resizeEvent(event);
    layoutContent();
    reportColumns();
    if (anchor) keepInPlace(anchor->first, anchor->second);
}

std::optional<std::pair<int, double>> GridView::resizeAnchor() const {
    // `laidOutWidth` is 0 until the first layout, when there is no earlier position to keep.
    if (cellCount() == 0 || laidOutWidth <= 0) return std::nullopt;
    const GridGeometry before(laidOutWidth, cellCount(), cellHeight);
    const int top = verticalScrollBar()->value();
    const auto& selection = model.selection();
    if (const auto selected = selection ? model.visibleIndex(*selection) : std::nullopt) {
        const int i = int(*selected);
        const QRectF cell = before.cellRect(i).translated(0, -top);
        // A cell that is partly in view counts too; its offset is negative when its top is cut
        // off.
        if (cell.bottom() > 0 && cell.top() < viewport()->height()) return std::pair(i, cell.top());
    }
    const int first = before.cellsIn(top, 1).first;
    return std::pair(first, before.cellRect(first).top() - top);
}

void GridView::keepInPlace(int index, double offset) {
    // A running animation would overwrite the position set here with its next step.
    scrolling->stop();
    const QRectF cell = geometry().cellRect(index);
    double target = cell.top() - offset;
    // The whole cell stays in view where it fits.
    target = std::max(target, cell.bottom() - viewport()->height());
    // This limit comes second so that the top edge wins when the cell is taller than the view. For
    // a cell from 1000 to 1200, an offset of 500 and a view 600 high, the target starts at 500,
    // the bottom edge raises it to 600, and this line leaves it there.
    target = std::min(target, cell.top());
    verticalScrollBar()->setValue(int(std::lround(target)));
}

void GridView::showEvent(QShowEvent* event) {
    QAbstractScrollArea::showEvent(event);
    // Qt already reports the widget as visible during its show event, so refresh() and
    // scrollToSelection() do not return early here. The layout has to precede the scrolling, which
    // depends on the range.
    requests.showAnew();
    refresh();
    reportColumns();
    scrollToSelection(false);
}

void GridView::hideEvent(QHideEvent* event) {
    QAbstractScrollArea::hideEvent(event);
    requests.dropAll();
}

void GridView::scrollContentsBy(int, int) {
    // Qt calls this whenever a scroll bar's value changes. The deltas are not needed, since the
    // whole viewport is repainted and paintEvent reads the value again.
    requests.showAnew();
    viewport()->update();
}

std::optional<QRect> GridView::cellRect(const std::string& id) const {
    const auto index = model.visibleIndex(id);
    if (!index) return std::nullopt;
    // The rectangle may lie outside the viewport when the cell is scrolled away; rounding outwards
    // keeps the whole cell inside it.
    return geometry().cellRect(int(*index)).translated(0, -verticalScrollBar()->value()).toAlignedRect();
}

void GridView::scrollToSelection(bool animated) {
    const auto& selection = model.selection();
    if (!selection || !isVisible()) return;
    const auto cell = cellRect(*selection);
    if (!cell) return;
    const int top = verticalScrollBar()->value();
    int target = top;
    if (cell->top() < 0) target = top + cell->top();
    else if (cell->bottom() > viewport()->height()) target = top + cell->bottom() - viewport()->height() + 1;
    if (target == top) return;
    scrolling->stop();
    if (!animated) {
        verticalScrollBar()->setValue(target);
        return;
    }
    scrolling->setStartValue(top);
    scrolling->setEndValue(target);
    scrolling->start();
}

std::optional<int> GridView::cellAt(QPoint point) const {
    return geometry().cellAt(QPointF(point) + QPointF(0, verticalScrollBar()->value()));
}

void GridView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // A press in a gap or in the padding finds no cell and leaves the selection as it is.
    if (const auto index = cellAt(event->position().toPoint())) model.setSelection(shotInCell(*index).id);
}

void GridView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const auto index = cellAt(event->position().toPoint());
    if (!index) return;
    // Qt sends a double click in place of the second press, so the selection is set here as well,
    // before the mode changes, and the loupe starts with this shot selected.
    model.setSelection(shotInCell(*index).id);
    model.setMode(SelvoModel::Mode::loupe);
}

void GridView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    const int top = verticalScrollBar()->value();
    const QRect exposed = event->rect();
    const GridGeometry grid = geometry();
    // Only rows that meet the exposed strip are painted. The strip is in viewport coordinates, so
    // the scroll value is added here and taken off again by the painter's translation.
    const auto [first, last] = grid.cellsIn(top + exposed.top(), exposed.height());
    bool waiting = false;
    painter.translate(0, -top);
    for (int i = first; i < last; ++i) paintCell(painter, grid.cellRect(i), i, waiting);
    if (waiting && !spinnerTimer.isActive()) spinnerTimer.start();
    if (!waiting) spinnerTimer.stop();
    // The range handed to keepOnly covers the whole viewport, not the exposed strip: a partial
    // repaint says nothing about the other cells in view.
    const auto [firstShown, lastShown] = grid.cellsIn(top, viewport()->height());
    requests.keepOnly(firstShown, lastShown);
}

// Antialiased rounded rectangles cost more than the rest of a cell: each look is drawn once and copied.
const QImage& GridView::cellBackground(QSizeF size, bool selected, double deviceScale) {
    const QColor accent = LumivexStyle::Brand::accent();
    const QColor fill = selected ? LumivexStyle::withOpacity(accent, 0.16)
                                 : LumivexStyle::withOpacity(LumivexStyle::textColour(TextColour::primary), 0.04);
    // One image is kept for each state, selected or not. Size, both colours and device scale
    // together decide whether it still fits, so a resize, a changed accent or a screen with
    // another scale draws it anew.
    Background& background = backgrounds[selected ? 1 : 0];
    if (background.size == size && background.fill == fill && background.ring == accent &&
        background.deviceScale == deviceScale)
        return background.image;
    // The image is allocated in device pixels, so a cell of 248 by 220 at scale 2 takes 496 by
    // 440. With the ratio set before the painter opens, the drawing below stays in the cell's own
    // units.
    background = {size, fill, accent, deviceScale, QImage((size * deviceScale).toSize(), ScaledPictures::paintFormat)};
    background.image.setDevicePixelRatio(deviceScale);
    // A new QImage holds undefined pixels, and the corners outside the rounded shape are never
    // drawn over.
    background.image.fill(Qt::transparent);
    QPainter painter(&background.image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF shape(QPointF(), size);
    QPainterPath rounded;
    rounded.addRoundedRect(shape, 8, 8);
    painter.fillPath(rounded, fill);
    if (selected) {
        QPainterPath ring;
        // The pen is 2 wide and centred on its path, so an inset of 1 puts the ring's outer edge
        // on the cell's edge instead of clipping it; the radius shrinks by the same 1.
        ring.addRoundedRect(shape.adjusted(1, 1, -1, -1), 7, 7);
        painter.strokePath(ring, QPen(accent, 2));
    }
    return background.image;
}

void GridView::paintCell(QPainter& painter, const QRectF& cell, int position, bool& waiting) {
    const SelvoKit::Shot& shot = shotInCell(position);
    const bool selected = model.selection() == shot.id;
    const SelvoKit::Rating rating = model.rating(shot.id);
    const QColor accent = LumivexStyle::Brand::accent();

    painter.drawImage(cell.topLeft(), cellBackground(cell.size(), selected, painter.device()->devicePixelRatioF()));

    const double padding = GridGeometry::cellPadding;
    const QRectF picture(cell.left() + padding, cell.top() + padding, cell.width() - 2 * padding,
                         GridGeometry::pictureHeight);
    painter.setRenderHint(QPainter::Antialiasing);
    // A reject's picture or placeholder is faded; full opacity returns before the badges and texts
    // are drawn.
    painter.setOpacity(rating.flag == SelvoKit::Rating::Flag::reject ? 0.35 : 1.0);
    const QString key = PreviewFeed::key(shot, PreviewFeed::thumbnailPixels);
    if (const auto preview = feed.cached(shot, PreviewFeed::thumbnailPixels)) {
        pictures.draw(painter, picture, key, *preview);
    } else if (requests.failed(key)) {
        Placeholder::fill(painter, picture);
        Placeholder::paintUnreadable(painter, picture);
    } else {
        // The flag is set here and not cleared for other cells, so a single waiting cell is enough
        // to keep the spinner turning.
        waiting = true;
        requests.ask(shot, position);
        Placeholder::fill(painter, picture);
        Placeholder::paintSpinner(painter, picture, spinnerFrame);
    }
    painter.setOpacity(1.0);
    if (model.showChecks()) {
        const CheckBadges::Flags flags(model, shot.id);
        const QSize badges = CheckBadges::measure(flags);
        CheckBadges::paint(painter, QPointF(picture.right() - 4 - badges.width(), picture.top() + 4), flags);
    }

    const double nameTop = picture.bottom() + GridGeometry::rowGap;
    const QSize badgeSize = RatingBadges::measure(rating);
    RatingBadges::paint(painter, QPointF(picture.right() - badgeSize.width(), nameTop + (nameHeight - badgeSize.height()) / 2),
                        rating);
    // The name gets what the badges leave: of a picture 232 wide, badges of 60 and the gap of 6
    // leave 166, while empty badges leave it all 232.
    const double nameWidth = picture.width() - badgeSize.width() - (badgeSize.isEmpty() ? 0 : 6);
    painter.setFont(nameFont());
    painter.setPen(LumivexStyle::textColour(TextColour::primary));
    const QString name = QFontMetrics(nameFont()).elidedText(QString::fromStdString(shot.name()), Qt::ElideMiddle,
                                                             int(nameWidth));
    painter.drawText(QRectF(picture.left(), nameTop, nameWidth, nameHeight), Qt::AlignLeft | Qt::AlignVCenter, name);

    const double kindsTop = nameTop + nameHeight + GridGeometry::rowGap;
    painter.setFont(kindsFont());
    painter.setPen(LumivexStyle::textColour(TextColour::secondary));
    const QString kinds = QString::fromStdString(shot.kinds());
    painter.drawText(QRectF(picture.left(), kindsTop, picture.width(), kindsHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     kinds);
    const auto burst = model.bursts().find(shot.id);
    if (burst != model.bursts().end()) {
        // The burst number follows the kinds text on the same line, so its start is measured from
        // that text in the font it was drawn with.
        const double x = picture.left() + QFontMetrics(kindsFont()).horizontalAdvance(kinds) + 6;
        painter.setPen(accent);
        painter.drawText(QRectF(x, kindsTop, picture.right() - x, kindsHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         QStringLiteral("Burst %1").arg(burst->second));
    }
}

} // namespace SelvoApp
