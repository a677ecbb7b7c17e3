/*
 * Draws the check results of a shot as coloured icons and words on a dark capsule. Flags come from
 * the model or are given directly, and items() turns them into labels in a fixed order. Measuring
 * and painting both use that list and itemWidth(), so the capsule always fits what is drawn in it.
 */
#include "SelvoApp/Views/CheckBadges.h"

#include "LumivexStyle/Symbols.h"
#include "LumivexStyle/TextStyles.h"
#include "SelvoApp/SelvoModel.h"
#include "SelvoApp/Views/NamedColours.h"

#include <QPainter>
#include <QPainterPath>

#include <string_view>
#include <vector>

namespace SelvoApp {
namespace {

constexpr int fontSize = 10;
constexpr int iconGap = 2;
constexpr int spacing = 4;
constexpr int horizontalPadding = 6;
constexpr int verticalPadding = 3;

// The symbol is only a view, so it must point to text that outlives the item, as the literals in
// items() do.
struct Item {
    QString title;
    std::string_view symbol;
    QColor colour;
};

std::vector<Item> items(const CheckBadges::Flags& flags) {
    std::vector<Item> result;
    if (flags.best) result.push_back({QStringLiteral("Best"), "crown.fill", NamedColours::yellow()});
    if (flags.soft) result.push_back({QStringLiteral("Soft"), "camera.metering.unknown", NamedColours::orange()});
    if (flags.eyesClosed) result.push_back({QStringLiteral("Eyes"), "eye.slash.fill", NamedColours::orange()});
    return result;
}

QFont badgeFont() { return LumivexStyle::systemFont(fontSize, QFont::DemiBold); }

int itemWidth(const Item& item) { return fontSize + iconGap + QFontMetrics(badgeFont()).horizontalAdvance(item.title); }

} // namespace

CheckBadges::Flags::Flags(const SelvoModel& model, const std::string& id)
    : soft(model.soft().contains(id)), best(model.bestOfBurst().contains(id)) {
    const auto result = model.assessments().find(id);
    // A shot without an assessment counts as having no closed eyes; a value of 1 is enough to set
    // the flag.
    eyesClosed = result != model.assessments().end() && result->second.eyesClosed >= 1;
}

QSize CheckBadges::measure(const Flags& flags) {
    const auto shown = items(flags);
    // Returning early also protects the gap count below, where an unsigned size of 0 minus 1 would
    // wrap. Two labels need 2 × 6 padding plus one gap of 4, so 16 pixels besides their own
    // widths.
    if (shown.empty()) return {0, 0};
    int width = 2 * horizontalPadding + spacing * int(shown.size() - 1);
    for (const auto& item : shown) width += itemWidth(item);
    return {width, QFontMetrics(badgeFont()).height() + 2 * verticalPadding};
}

void CheckBadges::paint(QPainter& painter, QPointF origin, const Flags& flags) {
    const QSize size = measure(flags);
    if (size.isEmpty()) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath capsule;
    // A radius of half the height makes both ends semicircles.
    capsule.addRoundedRect(QRectF(origin, size), size.height() / 2.0, size.height() / 2.0);
    painter.fillPath(capsule, QColor::fromRgbF(0, 0, 0, 0.65f));
    double x = origin.x() + horizontalPadding;
    const double lineHeight = size.height() - 2 * verticalPadding;
    const double y = origin.y() + verticalPadding;
    for (const auto& item : items(flags)) {
        LumivexStyle::Symbols::paint(painter, QRectF(x, y, fontSize, lineHeight), item.symbol, item.colour, fontSize + 1);
        painter.setPen(item.colour);
        painter.setFont(badgeFont());
        const double titleX = x + fontSize + iconGap;
        painter.drawText(QRectF(titleX, y, itemWidth(item), lineHeight), Qt::AlignLeft | Qt::AlignVCenter, item.title);
        x += itemWidth(item) + spacing;
    }
    painter.restore();
}

} // namespace SelvoApp
