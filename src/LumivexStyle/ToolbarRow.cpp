/*
 * Places three groups of items by hand in a row of fixed height: one at the left edge, one at the
 * right and one centred while there is room. Each group arranges its own items with a box layout,
 * and place() then positions the groups after an addition, a resize or a layout request.
 */
#include "LumivexStyle/ToolbarRow.h"

#include "LumivexStyle/BarMaterial.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>

namespace LumivexStyle {

namespace {
constexpr int rowHeight = 38;
constexpr int inset = 10;
constexpr int gap = 12;
} // namespace

ToolbarRow::ToolbarRow(QWidget* parent) : QWidget(parent) {
    for (int i = 0; i < 3; ++i) {
        groups[i] = new QWidget(this);
        layouts[i] = new QHBoxLayout(groups[i]);
        layouts[i]->setContentsMargins(0, 0, 0, 0);
        layouts[i]->setSpacing(8);
        // The row itself has no layout, so this filter is how it learns that a group's size has
        // changed.
        groups[i]->installEventFilter(this);
    }
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ToolbarRow::add(Placement placement, QWidget* item) {
    // The placement's integer value is the index; place() takes 0, 1 and 2 as leading, centre and
    // trailing.
    layouts[int(placement)]->addWidget(item, 0, Qt::AlignVCenter);
    place();
}

QWidget* ToolbarRow::group(Placement placement) const { return groups[int(placement)]; }

QSize ToolbarRow::sizeHint() const {
    int width = 2 * inset + 2 * gap;
    for (auto* item : groups) width += item->sizeHint().width();
    return {width, rowHeight};
}

QSize ToolbarRow::minimumSizeHint() const { return {0, rowHeight}; }

bool ToolbarRow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::LayoutRequest) place();
    return QWidget::eventFilter(watched, event);
}

void ToolbarRow::resizeEvent(QResizeEvent*) { place(); }

void ToolbarRow::place() {
    const auto put = [this](QWidget* item, int x) {
        const QSize size = item->sizeHint();
        item->setGeometry(x, (rowHeight - size.height()) / 2, size.width(), size.height());
    };
    QWidget* leading = groups[0];
    QWidget* centre = groups[1];
    QWidget* trailing = groups[2];
    put(leading, inset);
    const int trailingX = width() - inset - trailing->sizeHint().width();
    put(trailing, trailingX);
    const int leadingEnd = inset + leading->sizeHint().width() + gap;
    const int centreWidth = centre->sizeHint().width();
    // The leading limit is applied last and wins. In a row 400 wide with groups of 180, 100 and
    // 60, the centred x of 150 passes the trailing limit of 218 and is then raised to 10 + 180 +
    // 12 = 202.
    int centreX = (width() - centreWidth) / 2;
    centreX = qMin(centreX, trailingX - gap - centreWidth);
    centreX = qMax(centreX, leadingEnd);
    put(centre, centreX);
}

void ToolbarRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), BarMaterial::colour());
}

} // namespace LumivexStyle
