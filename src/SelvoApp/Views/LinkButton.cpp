/*
 * Draws a text link and opens its address through the desktop services when clicked. Hover is kept
 * as a flag because enter and leave must each cause a repaint for the underline to follow.
 */
#include "SelvoApp/Views/LinkButton.h"

#include "LumivexStyle/Brand.h"

#include <QDesktopServices>
#include <QPainter>

namespace SelvoApp {

LinkButton::LinkButton(const QString& title, QWidget* parent) : QAbstractButton(parent) {
    setText(title);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    connect(this, &QAbstractButton::clicked, this, [this] {
        // A default QUrl is invalid, so a click before setAddress does nothing.
        if (target.isValid()) QDesktopServices::openUrl(target);
    });
}

QSize LinkButton::sizeHint() const {
    const QFontMetrics metrics(font());
    // The extra 2 pixels make up for the 1-pixel inset on each side in paintEvent.
    return {metrics.horizontalAdvance(text()) + 2, metrics.height() + 2};
}

void LinkButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QFont shown = font();
    shown.setUnderline(hovered || hasFocus());
    painter.setFont(shown);
    painter.setPen(isEnabled() ? LumivexStyle::Brand::accent() : palette().color(QPalette::Disabled, QPalette::WindowText));
    painter.drawText(rect().adjusted(1, 1, -1, -1), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
}

void LinkButton::enterEvent(QEnterEvent*) {
    hovered = true;
    update();
}

void LinkButton::leaveEvent(QEvent*) {
    hovered = false;
    update();
}

} // namespace SelvoApp
