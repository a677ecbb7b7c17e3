#pragma once

#include <QSize>
#include <QString>
#include <QPointF>

#include <string>

class QPainter;

namespace SelvoApp {

class SelvoModel;

// The verdicts of the on-device checks for one shot, as a small capsule of labels.
struct CheckBadges {
    struct Flags {
        bool soft = false;
        bool eyesClosed = false;
        bool best = false;

        Flags() = default;
        Flags(bool isSoft, bool hasEyesClosed, bool isBest) : soft(isSoft), eyesClosed(hasEyesClosed), best(isBest) {}
        Flags(const SelvoModel& model, const std::string& id);

        bool any() const { return soft || eyesClosed || best; }
        bool operator==(const Flags&) const = default;
    };

    // Empty when no flag is set.
    static QSize measure(const Flags& flags);
    static void paint(QPainter& painter, QPointF origin, const Flags& flags);
};

} // namespace SelvoApp
