/*
 * Draws a push button entirely by itself: the constructor picks the font, sizeHint measures the
 * title in that font, and paintEvent fills the shape and writes the title without calling the base
 * class.
 */
#include "LumivexStyle/ProminentButton.h"

#include "LumivexStyle/Brand.h"
#include "LumivexStyle/TextStyles.h"

#include <QPainter>
#include <QPainterPath>

namespace LumivexStyle {

ProminentButton::ProminentButton(const QString& title, bool largeSize, QWidget* parent)
    : QPushButton(title, parent), large(largeSize) {
    setFont(textFont(large ? TextStyle::body : TextStyle::callout, QFont::Medium));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize ProminentButton::sizeHint() const {
    const QFontMetrics metrics(font());
    const int padding = large ? 18 : 10;
    // A title 50 pixels wide gives 50 + 2 * 18 = 86 by 30 when large, and 50 + 2 * 10 = 70 by 24
    // otherwise.
    return {metrics.horizontalAdvance(text()) + 2 * padding, large ? 30 : 24};
}

void ProminentButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = isEnabled() ? Brand::accent() : withOpacity(textColour(TextColour::primary), 0.12);
    if (isDown()) fill = fill.darker(115);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    painter.fillPath(shape, fill);
    painter.setPen(isEnabled() ? QColor(Qt::white) : textColour(TextColour::tertiary));
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, text());
}

} // namespace LumivexStyle
