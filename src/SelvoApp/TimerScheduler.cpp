/*
 * Hands delayed actions to Qt with the application object as context, so they run on its thread.
 */
#include "SelvoApp/TimerScheduler.h"

#include <QCoreApplication>
#include <QTimer>

namespace SelvoApp {

void TimerScheduler::after(std::chrono::milliseconds delay, std::function<void()> action) {
    QTimer::singleShot(delay, QCoreApplication::instance(), std::move(action));
}

} // namespace SelvoApp
