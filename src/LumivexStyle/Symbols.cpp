/*
 * Maps symbol names to glyphs of an icon font and draws them as text, either directly with paint
 * or through a QIcon whose engine renders the glyph at the size asked for. Both ways look the name
 * up with codepoint, and an unknown name yields a null icon or draws nothing. The font family is
 * resolved once and shared by later calls.
 */
#include "LumivexStyle/Symbols.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPalette>
#include <QPixmap>

#include <array>
#include <utility>

namespace LumivexStyle::Symbols {
namespace {

// The name is a view of a string literal, which lives as long as the program, so nothing is
// copied.
struct Entry {
    std::string_view name;
    char32_t glyph;
};

// Symbol names the views use → Material Icons code points.
constexpr std::array<Entry, 26> table{{
    {"sparkles", 0xe65f},                // auto_awesome
    {"chevron.left", 0xe5cb},            // chevron_left
    {"wand.and.stars", 0xe663},          // auto_fix_high
    {"star", 0xe83a},                    // star_border
    {"star.fill", 0xe838},               // star
    {"square.grid.3x3", 0xe3ec},         // grid_on
    {"photo", 0xe3f4},                   // image
    {"photo.badge.exclamationmark", 0xe3ad}, // broken_image
    {"checkmark", 0xe5ca},               // check
    {"flag.fill", 0xe153},               // flag
    {"flag", 0xe16e},                    // outlined_flag
    {"xmark.circle.fill", 0xe5c9},       // cancel
    {"xmark.circle", 0xe888},            // highlight_off
    {"crown.fill", 0xea23},              // emoji_events
    {"camera.metering.unknown", 0xe3a5}, // blur_on
    {"eye.slash.fill", 0xe8f5},          // visibility_off
    {"photo.stack", 0xe413},             // photo_library
    {"folder", 0xe2c7},                  // folder
    {"sdcard", 0xe623},                  // sd_card
    {"bolt", 0xea0b},                    // bolt
    {"keyboard", 0xe312},                // keyboard
    {"lock", 0xe897},                    // lock
    {"exclamationmark.triangle.fill", 0xe002}, // warning
    {"arrow.up.forward.app", 0xe89e},    // open_in_new
    {"checkmark.circle.fill", 0xe86c},   // check_circle
    {"lock.fill", 0xe897},               // lock
}};

QString family() {
    // The static runs the lambda on first use only. That use must come after the QGuiApplication
    // is created, because the font database depends on it.
    static const QString loaded = [] {
        const int id = QFontDatabase::addApplicationFont(
            "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf");
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        // If the file cannot be loaded the list is empty, and the plain family name is left for
        // the system to match with an installed font.
        return families.isEmpty() ? QStringLiteral("Material Icons") : families.first();
    }();
    return loaded;
}

// Holds a glyph and an optional colour, and draws them afresh for each request instead of scaling
// a stored image.
class SymbolEngine final : public QIconEngine {
public:
    SymbolEngine(char32_t glyph, std::optional<QColor> colour) : glyph(glyph), colour(std::move(colour)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        // Read at paint time, so an icon without its own colour follows palette changes when it is
        // drawn again.
        QColor ink = colour.value_or(QGuiApplication::palette().color(QPalette::ButtonText));
        // Disabled overrides even an explicit colour; the other modes do not affect the ink.
        if (mode == QIcon::Disabled) ink = QGuiApplication::palette().color(QPalette::Disabled, QPalette::ButtonText);
        painter->save();
        painter->setPen(ink);
        // The shorter side sets the glyph size: a 30 by 20 rectangle gets a 20-pixel glyph.
        painter->setFont(font(qMin(rect.width(), rect.height())));
        // The length of 1 is needed because no terminator follows the single character.
        painter->drawText(rect, Qt::AlignCenter, QString::fromUcs4(&glyph, 1));
        painter->restore();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
        // The size counts as logical pixels: 15 by 15 at scale 2 makes a 30 by 30 pixmap, while
        // the painter still works in a 15 by 15 rectangle.
        QPixmap result(size * scale);
        result.setDevicePixelRatio(scale);
        // A new pixmap has undefined contents, so it must be cleared before drawing.
        result.fill(Qt::transparent);
        QPainter painter(&result);
        paint(&painter, QRect(QPoint(), size), mode, state);
        return result;
    }

    QIconEngine* clone() const override { return new SymbolEngine(glyph, colour); }

private:
    char32_t glyph;
    std::optional<QColor> colour;
};

} // namespace

std::optional<char32_t> codepoint(std::string_view name) {
    for (const auto& entry : table) {
        if (entry.name == name) return entry.glyph;
    }
    return std::nullopt;
}

QStringList names() {
    QStringList result;
    // Passes the length along, since a string view need not end in a terminator.
    for (const auto& entry : table) result << QString::fromLatin1(entry.name.data(), qsizetype(entry.name.size()));
    return result;
}

QFont font(int pixelSize) {
    QFont result(family());
    result.setPixelSize(pixelSize);
    // Without merging, a glyph absent from this font is not borrowed from another one.
    result.setStyleStrategy(QFont::NoFontMerging);
    return result;
}

QIcon icon(std::string_view name, std::optional<QColor> colour) {
    const auto glyph = codepoint(name);
    if (!glyph) return {};
    // The QIcon takes ownership of the engine.
    return QIcon(new SymbolEngine(*glyph, std::move(colour)));
}

void paint(QPainter& painter, const QRectF& rect, std::string_view name, const QColor& colour, int pixelSize) {
    const auto glyph = codepoint(name);
    if (!glyph) return;
    // Saving and restoring leaves the caller's pen and font as they were.
    painter.save();
    painter.setPen(colour);
    painter.setFont(font(pixelSize));
    painter.drawText(rect, Qt::AlignCenter, QString::fromUcs4(&*glyph, 1));
    painter.restore();
}

} // namespace LumivexStyle::Symbols
