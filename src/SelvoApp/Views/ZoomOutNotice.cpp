/*
 * Creates the one shared notice on first use, parented to the application object.
 */
#include "SelvoApp/Views/ZoomOutNotice.h"

#include <QCoreApplication>

namespace SelvoApp {

ZoomOutNotice& ZoomOutNotice::centre() {
    static auto* notice = new ZoomOutNotice(QCoreApplication::instance());
    return *notice;
}

} // namespace SelvoApp
