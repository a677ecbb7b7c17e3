/*
 * Joins a count and its noun; the QString form converts and delegates, so one place decides the
 * plural.
 */
#include "SelvoApp/Counted.h"

namespace SelvoApp {

std::string counted(std::int64_t count, const std::string& noun) {
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

QString counted(std::int64_t count, const QString& noun) {
    return QString::fromStdString(counted(count, noun.toStdString()));
}

} // namespace SelvoApp
