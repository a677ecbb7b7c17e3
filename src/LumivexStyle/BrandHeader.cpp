/*
 * Lays out icon, title, subtitle and optional trailing widget in one row and paints the accent
 * gradient beneath them. The icon is fetched once, at construction, so the application's window
 * icon must be set before; the accent is read at each paint, so a new one shows with the next
 * repaint.
 */
#include "LumivexStyle/BrandHeader.h"

#include "LumivexStyle/Brand.h"
#include "LumivexStyle/TextStyles.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace LumivexStyle {

BrandHeader::BrandHeader(const QString& title, const QString& subtitle, QWidget* trailing, QWidget* parent)
    : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(20, 10, 20, 10);
    row->setSpacing(12);

    auto* icon = new QLabel(this);
    icon->setObjectName("icon");
    icon->setFixedSize(44, 44);
    // Asks for the pixmap at the screen's pixel ratio, so at ratio 2 it can be 88 pixels wide;
    // scaling the contents then fits it into the 44-unit label.
    icon->setPixmap(QApplication::windowIcon().pixmap(QSize(44, 44), devicePixelRatioF()));
    icon->setScaledContents(true);
    icon->setAccessibleName(QString());
    row->addWidget(icon, 0, Qt::AlignVCenter);

    auto* lines = new QVBoxLayout;
    lines->setSpacing(1);
    auto* titleLabel = new QLabel(title, this);
    titleLabel->setObjectName("title");
    // Keeps markup characters in a title literal; a QLabel would otherwise detect rich text.
    titleLabel->setTextFormat(Qt::PlainText);
    styleText(titleLabel, TextStyle::title3, TextColour::primary, QFont::Bold);
    auto* subtitleLabel = new QLabel(subtitle, this);
    subtitleLabel->setObjectName("subtitle");
    subtitleLabel->setTextFormat(Qt::PlainText);
    styleText(subtitleLabel, TextStyle::callout, TextColour::secondary);
    lines->addWidget(titleLabel);
    lines->addWidget(subtitleLabel);
    row->addLayout(lines);
    row->addStretch(1);
    if (trailing) row->addWidget(trailing, 0, Qt::AlignVCenter);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void BrandHeader::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
    gradient.setColorAt(0, withOpacity(Brand::accent(), 0.13));
    gradient.setColorAt(1, withOpacity(Brand::accent(), 0.03));
    painter.fillRect(rect(), gradient);
}

void BrandHeader::showEvent(QShowEvent*) {
    // A delay of 0 runs this once control returns to the event loop, when the window may already
    // have focused a widget. The lambda captures nothing, so the header may be gone by then.
    QTimer::singleShot(0, [] {
        if (QWidget* window = QApplication::activeWindow()) {
            if (QWidget* focused = window->focusWidget()) focused->clearFocus();
        }
    });
}

} // namespace LumivexStyle
