/*
 * Draws wrapped text cut to a number of lines. `lines` does the wrapping and cutting for a given
 * width; both the height calculation and painting call it, so the space asked for matches what is
 * drawn. A maximum of 0 or less leaves the text uncut, and the chosen elide mode counts only when
 * the maximum is 1.
 */
#include "LumivexStyle/ClampedLabel.h"

#include <QPainter>
#include <QTextLayout>

namespace LumivexStyle {

ClampedLabel::ClampedLabel(int lines, QWidget* parent) : QWidget(parent), maximumLines(lines) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Without this flag layouts would not ask `heightForWidth`.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ClampedLabel::setText(const QString& text) {
    if (text == content) return;
    content = text;
    updateGeometry();
    update();
}

void ClampedLabel::setElideMode(Qt::TextElideMode mode) {
    elide = mode;
    update();
}

QStringList ClampedLabel::lines(int width) const {
    QStringList result;
    if (content.isEmpty() || width <= 0) return result;
    const QFontMetrics metrics(font());
    if (maximumLines == 1) return {metrics.elidedText(QString(content).replace('\n', ' '), elide, width)};
    const QStringList paragraphs = content.split('\n');
    for (int p = 0; p < paragraphs.size(); ++p) {
        QTextLayout layout(paragraphs[p], font());
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            // On the last allowed line the whole rest of the paragraph is elided to the width. If
            // more text follows, an ellipsis is appended first: with two lines allowed, the short
            // paragraphs A, B and C show as "A" and "B…", although B alone would fit and get no
            // mark.
            if (maximumLines > 0 && result.size() + 1 == maximumLines) {
                const bool more = line.textStart() + line.textLength() < paragraphs[p].size() || p + 1 < paragraphs.size();
                QString rest = paragraphs[p].mid(line.textStart());
                if (more) rest += QChar(0x2026);
                result << metrics.elidedText(rest, Qt::ElideRight, width);
                layout.endLayout();
                return result;
            }
            result << paragraphs[p].mid(line.textStart(), line.textLength()).trimmed();
        }
        layout.endLayout();
    }
    return result;
}

int ClampedLabel::heightForWidth(int width) const {
    // Empty text still takes the height of one line.
    return qMax<int>(1, int(lines(width).size())) * QFontMetrics(font()).lineSpacing();
}

QSize ClampedLabel::sizeHint() const {
    const QFontMetrics metrics(font());
    int widest = 0;
    for (const QString& paragraph : content.split('\n')) widest = qMax(widest, metrics.horizontalAdvance(paragraph));
    // One spare pixel over the widest paragraph, up to 420: a paragraph 600 pixels wide is wrapped
    // at 420.
    const int width = qMin(widest + 1, 420);
    return {width, heightForWidth(width)};
}

// The small width lets layouts squeeze the label, whose text then wraps or elides.
QSize ClampedLabel::minimumSizeHint() const { return {10, QFontMetrics(font()).lineSpacing()}; }

void ClampedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setFont(font());
    const int spacing = QFontMetrics(font()).lineSpacing();
    int y = 0;
    for (const QString& line : lines(width())) {
        painter.drawText(QRect(0, y, width(), spacing), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += spacing;
    }
}

} // namespace LumivexStyle
