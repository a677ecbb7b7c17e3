#pragma once

#include <QColor>
#include <QFont>

class QLabel;
class QWidget;

namespace LumivexStyle {

// The named text styles the views use, as pixel sizes around the application font.
enum class TextStyle { title2, title3, headline, body, callout, caption, caption2 };

QFont textFont(TextStyle style, QFont::Weight weight = QFont::Normal);
QFont monospaced(TextStyle style);
QFont systemFont(int pixelSize, QFont::Weight weight = QFont::Normal);

// Text colours: the window's text at decreasing strength.
enum class TextColour { primary, secondary, tertiary };
QColor textColour(TextColour colour);
QColor withOpacity(QColor colour, double opacity);

// The faint fill behind placeholders.
QColor quaternaryFill();

// Applies a font and a text colour to a widget's palette.
void styleText(QWidget* widget, TextStyle style, TextColour colour = TextColour::primary,
               QFont::Weight weight = QFont::Normal);
void setTextColour(QWidget* widget, const QColor& colour);

// A label showing plain text in a text style and colour.
QLabel* textLabel(const QString& text, TextStyle style, TextColour colour = TextColour::primary,
                  QFont::Weight weight = QFont::Normal);
// The same, wrapping onto as many lines as the text needs.
QLabel* wrappingLabel(const QString& text, TextStyle style, TextColour colour = TextColour::primary);

} // namespace LumivexStyle
