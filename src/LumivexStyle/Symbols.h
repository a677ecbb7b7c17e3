#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QString>

#include <optional>
#include <string_view>

class QPainter;
class QRectF;

namespace LumivexStyle::Symbols {

// The glyph of a named symbol in the icon font, or none for a name the table does not know.
std::optional<char32_t> codepoint(std::string_view name);

// Every symbol name of the table.
QStringList names();

// The icon font at a pixel size (loaded once).
QFont font(int pixelSize);

// An icon drawing the symbol; without a colour it takes the text colour of the mode it is drawn in.
QIcon icon(std::string_view name, std::optional<QColor> colour = std::nullopt);

// Draws the symbol centred in a rectangle at a pixel size.
void paint(QPainter& painter, const QRectF& rect, std::string_view name, const QColor& colour, int pixelSize);

} // namespace LumivexStyle::Symbols
