/*
 * Turns named styles and colour strengths into fonts and colours derived from the application's
 * font and palette. styleText applies both to a widget, and the label functions build on it.
 * Colours are worked out at the time of the call, so a widget keeps the ones it was given until it
 * is styled again.
 */
#include "LumivexStyle/TextStyles.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QLabel>
#include <QPalette>
#include <QWidget>

namespace LumivexStyle {
namespace {

int pixelSize(TextStyle style) {
    switch (style) {
    case TextStyle::title2: return 17;
    case TextStyle::title3: return 15;
    case TextStyle::headline: return 13;
    case TextStyle::body: return 13;
    case TextStyle::callout: return 12;
    case TextStyle::caption: return 11;
    case TextStyle::caption2: return 10;
    }
    return 13;
}

} // namespace

QFont systemFont(int size, QFont::Weight weight) {
    // Starting from the application font keeps its family; just size and weight change.
    QFont result = QGuiApplication::font();
    result.setPixelSize(size);
    result.setWeight(weight);
    return result;
}

QFont textFont(TextStyle style, QFont::Weight weight) {
    // A headline is bold by default, and asking for Normal explicitly gives bold too, as the two
    // cases look the same here.
    if (style == TextStyle::headline && weight == QFont::Normal) weight = QFont::Bold;
    return systemFont(pixelSize(style), weight);
}

QFont monospaced(TextStyle style) {
    QFont result = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    result.setPixelSize(pixelSize(style));
    return result;
}

QColor withOpacity(QColor colour, double opacity) {
    // Opacity multiplies with what the colour already has: 0.6 followed by 0.4 gives 0.24.
    colour.setAlphaF(static_cast<float>(colour.alphaF() * opacity));
    return colour;
}

QColor textColour(TextColour colour) {
    const QColor text = QGuiApplication::palette().color(QPalette::WindowText);
    switch (colour) {
    case TextColour::primary: return text;
    case TextColour::secondary: return withOpacity(text, 0.6);
    case TextColour::tertiary: return withOpacity(text, 0.38);
    }
    return text;
}

QColor quaternaryFill() { return withOpacity(QGuiApplication::palette().color(QPalette::WindowText), 0.08); }

void setTextColour(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    // Widgets differ in the role they draw text with, so all three get the colour.
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    palette.setColor(QPalette::ButtonText, colour);
    widget->setPalette(palette);
}

void styleText(QWidget* widget, TextStyle style, TextColour colour, QFont::Weight weight) {
    widget->setFont(textFont(style, weight));
    setTextColour(widget, textColour(colour));
}

QLabel* textLabel(const QString& text, TextStyle style, TextColour colour, QFont::Weight weight) {
    // Created without a parent, so the caller must put it in a layout or parent, or delete it.
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    styleText(label, style, colour, weight);
    return label;
}

QLabel* wrappingLabel(const QString& text, TextStyle style, TextColour colour) {
    QLabel* label = textLabel(text, style, colour);
    label->setWordWrap(true);
    return label;
}

} // namespace LumivexStyle
