#include "SelvoApp/Delivery.h"

#include "SelvoApp/SelvoModel.h"

namespace SelvoApp {

void Delivery::post(std::function<void(SelvoModel&)> step) {
    std::lock_guard guard(lock);
    if (!model) return;
    // Posted events of a model that is destroyed before they run are discarded with it.
    QMetaObject::invokeMethod(
        model, [target = model, step = std::move(step)] { step(*target); }, Qt::QueuedConnection);
}

void Delivery::post(const Ticket& ticket, std::function<void(SelvoModel&)> step) {
    post([ticket, step = std::move(step)](SelvoModel& target) {
        if (!ticket.cancelled()) step(target);
    });
}

bool Delivery::modelExists() {
    std::lock_guard guard(lock);
    return model != nullptr;
}

void Delivery::modelGone() {
    std::lock_guard guard(lock);
    model = nullptr;
}

} // namespace SelvoApp
