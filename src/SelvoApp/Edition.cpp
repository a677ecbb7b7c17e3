/*
 * Keeps the edition as an int in a dynamic widget property, which install writes and of looks for
 * up the parent chain.
 */
#include "SelvoApp/Edition.h"

#include <QVariant>
#include <QWidget>

namespace SelvoApp {
namespace {
constexpr const char* property = "selvoEdition";
}

const SelvoEdition SelvoEdition::appStore{Kind::appStore};

SelvoEdition SelvoEdition::of(const QWidget* widget) {
    for (; widget; widget = widget->parentWidget()) {
        const QVariant value = widget->property(property);
        // An unset property reads as invalid, which sends the search on to the parent.
        if (value.isValid()) return {Kind(value.toInt())};
    }
    return appStore;
}

void SelvoEdition::install(QWidget* widget, SelvoEdition edition) { widget->setProperty(property, int(edition.kind)); }

} // namespace SelvoApp
