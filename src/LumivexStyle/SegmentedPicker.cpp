/*
 * Lays segments out from left to right at widths measured from title and icon, and uses that same
 * geometry for painting and for hit testing. A press changes the selection and emits chosen, while
 * setCurrent changes it silently. The selection is stored as a segment value and not as an index,
 * so it survives a call to setSegments.
 */
#include "LumivexStyle/SegmentedPicker.h"

#include "LumivexStyle/Brand.h"
#include "LumivexStyle/TextStyles.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace LumivexStyle {

namespace {
constexpr int segmentHeight = 24;
constexpr int padding = 10;
constexpr int iconSize = 15;
constexpr int iconGap = 5;
} // namespace

SegmentedPicker::SegmentedPicker(const QString& title, QWidget* parent) : QWidget(parent) {
    setAccessibleName(title);
    setFont(textFont(TextStyle::callout));
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SegmentedPicker::setSegments(std::vector<Segment> segments) {
    items = std::move(segments);
    // The size policy is fixed, so the layout must learn of the new size hint or the widget keeps
    // its old width.
    updateGeometry();
    update();
}

void SegmentedPicker::setCurrent(std::optional<int> value) {
    if (value == selected) return;
    selected = value;
    update();
}

int SegmentedPicker::segmentWidth(const Segment& segment) const {
    // A title 40 pixels wide takes 40 + 2 * 10 = 60, or 80 with an icon and its gap.
    int width = QFontMetrics(font()).horizontalAdvance(segment.title) + 2 * padding;
    if (!segment.icon.isNull()) width += iconSize + iconGap;
    return width;
}

// The index must name an existing segment. Widths of 60 and 80 put the third segment at x = 140.
QRect SegmentedPicker::segmentRect(int index) const {
    int x = 0;
    for (int i = 0; i < index; ++i) x += segmentWidth(items[size_t(i)]);
    return {x, 0, segmentWidth(items[size_t(index)]), segmentHeight};
}

std::optional<int> SegmentedPicker::segmentAt(QPoint point) const {
    for (int i = 0; i < int(items.size()); ++i) {
        if (segmentRect(i).contains(point)) return i;
    }
    return std::nullopt;
}

QSize SegmentedPicker::sizeHint() const {
    int width = 0;
    for (const auto& segment : items) width += segmentWidth(segment);
    return {qMax(width, 1), segmentHeight};
}

void SegmentedPicker::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset centres the one-pixel outline on the edge pixels, so it is neither cut
    // off nor blurred on straight sides.
    const QRectF outline = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath frame;
    frame.addRoundedRect(outline, 6, 6);
    painter.fillPath(frame, withOpacity(textColour(TextColour::primary), 0.05));
    painter.setPen(QPen(withOpacity(textColour(TextColour::primary), 0.18), 1));
    painter.drawPath(frame);
    for (int i = 0; i < int(items.size()); ++i) {
        const auto& segment = items[size_t(i)];
        const QRect area = segmentRect(i);
        // An empty selection equals no value, so nothing is marked then.
        const bool on = selected == segment.value;
        if (on) {
            QPainterPath mark;
            mark.addRoundedRect(QRectF(area).adjusted(2, 2, -2, -2), 5, 5);
            painter.fillPath(mark, withOpacity(Brand::accent(), 0.85));
        } else if (i > 0 && selected != items[size_t(i - 1)].value) {
            painter.setPen(QPen(withOpacity(textColour(TextColour::primary), 0.15), 1));
            painter.drawLine(QPointF(area.left() + 0.5, 5), QPointF(area.left() + 0.5, segmentHeight - 5));
        }
        const QColor ink = on ? QColor(Qt::white) : textColour(TextColour::primary);
        int x = area.left() + padding;
        if (!segment.icon.isNull()) {
            const QIcon tinted = segment.icon;
            const QPixmap glyph = tinted.pixmap(QSize(iconSize, iconSize), devicePixelRatioF(),
                                                on ? QIcon::Selected : QIcon::Normal);
            QPixmap coloured(glyph.size());
            // Taking over the ratio keeps a 30-pixel glyph at ratio 2 drawn 15 wide.
            coloured.setDevicePixelRatio(glyph.devicePixelRatio());
            coloured.fill(Qt::transparent);
            QPainter tint(&coloured);
            tint.drawPixmap(0, 0, glyph);
            // SourceIn keeps the glyph's alpha and replaces its colour with the ink.
            tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
            tint.fillRect(coloured.rect(), ink);
            tint.end();
            painter.drawPixmap(x, (segmentHeight - iconSize) / 2, coloured);
            x += iconSize + iconGap;
        }
        painter.setPen(ink);
        painter.setFont(font());
        painter.drawText(QRect(x, 0, area.right() - x, segmentHeight), Qt::AlignLeft | Qt::AlignVCenter, segment.title);
    }
}

void SegmentedPicker::mousePressEvent(QMouseEvent* event) {
    const auto index = segmentAt(event->position().toPoint());
    if (!index) return;
    const int value = items[size_t(*index)].value;
    // Stored before the signal, so a slot reading current() sees the new value. Pressing the
    // marked segment emits again.
    selected = value;
    update();
    emit chosen(value);
}

} // namespace LumivexStyle
