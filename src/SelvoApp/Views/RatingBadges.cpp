/*
 * Lays out and paints a rating as a row of small badges. Measuring and painting both walk
 * forEachItem(), so the widths that sizeHint() reports are the ones paint() steps through. The
 * static functions let other painters draw the same row without a widget.
 */
#include "SelvoApp/Views/RatingBadges.h"

#include "LumivexStyle/Symbols.h"
#include "LumivexStyle/TextStyles.h"
#include "SelvoApp/Views/NamedColours.h"

#include <QPainter>

#include <algorithm>

namespace SelvoApp {
namespace {

constexpr int spacing = 4;
constexpr int symbolSize = 13;
constexpr int dotSize = 9;

QFont badgeFont() { return LumivexStyle::textFont(LumivexStyle::TextStyle::caption); }

// Clamping bounds the string's length: a stored 7 gives five stars, a negative value none.
QString stars(const SelvoKit::Rating& rating) { return QString(int(std::clamp<std::int64_t>(rating.stars, 0, 5)), QChar(0x2605)); }

// The items of a rating as widths, in drawing order.
template <class Visit>
void forEachItem(const SelvoKit::Rating& rating, Visit visit) {
    using Flag = SelvoKit::Rating::Flag;
    // The first argument tells paint() what to draw, the second is the width the item takes. Pick
    // and reject are values of one flag, so at most one of them appears.
    if (rating.flag == Flag::pick) visit(0, symbolSize);
    if (rating.flag == Flag::reject) visit(1, symbolSize);
    if (rating.stars >= 1) visit(2, QFontMetrics(badgeFont()).horizontalAdvance(stars(rating)));
    if (rating.label != SelvoKit::Rating::Label::none) visit(3, dotSize);
}

} // namespace

RatingBadges::RatingBadges(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

void RatingBadges::setRating(const SelvoKit::Rating& rating) {
    if (rating == shown) return;
    shown = rating;
    updateGeometry();
    // The widget takes its new size itself, which also serves a parent that places it without a
    // layout.
    resize(sizeHint());
    update();
}

QSize RatingBadges::measure(const SelvoKit::Rating& rating) {
    int width = 0;
    int count = 0;
    forEachItem(rating, [&](int, int itemWidth) {
        width += itemWidth;
        ++count;
    });
    if (count == 0) return {0, 0};
    const int height = qMax(symbolSize, QFontMetrics(badgeFont()).height());
    // Gaps lie between items only: a pick with a colour label is 13 + 9 + 4 = 26 wide.
    return {width + spacing * (count - 1), height};
}

void RatingBadges::paint(QPainter& painter, QPointF origin, const SelvoKit::Rating& rating) {
    const int height = measure(rating).height();
    // A height of zero is how measure() reports an empty rating.
    if (height == 0) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    double x = origin.x();
    forEachItem(rating, [&](int kind, int itemWidth) {
        const QRectF box(x, origin.y(), itemWidth, height);
        switch (kind) {
        case 0: LumivexStyle::Symbols::paint(painter, box, "flag.fill", NamedColours::green(), symbolSize); break;
        case 1:
            LumivexStyle::Symbols::paint(painter, box, "xmark.circle.fill", NamedColours::red(), symbolSize);
            break;
        case 2:
            painter.setPen(NamedColours::yellow());
            painter.setFont(badgeFont());
            painter.drawText(box, Qt::AlignCenter, stars(rating));
            break;
        default:
            painter.setPen(Qt::NoPen);
            painter.setBrush(NamedColours::of(rating.label));
            // The dot is smaller than the row, so half the spare height goes above it; in a row 15
            // high it starts 3 down.
            painter.drawEllipse(QRectF(x, origin.y() + (height - dotSize) / 2.0, dotSize, dotSize));
        }
        x += itemWidth + spacing;
    });
    painter.restore();
}

void RatingBadges::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(painter, {0, 0}, shown);
}

} // namespace SelvoApp
