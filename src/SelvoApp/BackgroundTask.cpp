/*
 * Queues a step on the application's thread, dropping it if no application exists.
 */
#include "SelvoApp/BackgroundTask.h"

#include <QCoreApplication>

namespace SelvoApp::BackgroundTask {

void post(const Ticket& ticket, std::function<void()> step) {
    auto* application = QCoreApplication::instance();
    if (!application || ticket.cancelled()) return;
    QMetaObject::invokeMethod(
        application,
        [ticket, step = std::move(step)] {
            // Tested again, since the ticket may be cancelled while the step waits.
            if (!ticket.cancelled()) step();
        },
        Qt::QueuedConnection);
}

} // namespace SelvoApp::BackgroundTask
