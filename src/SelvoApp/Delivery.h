#pragma once

#include "SelvoApp/Ticket.h"

#include <functional>
#include <mutex>

namespace SelvoApp {

class SelvoModel;

// Hands results of background work to the model on its thread, for as long as the model exists. A result
// posted with a ticket is dropped when the ticket was cancelled by then (the folder's work, when a folder was
// opened or closed since).
class Delivery {
public:
    explicit Delivery(SelvoModel& model) : model(&model) {}

    // Both may be called from any thread.
    void post(std::function<void(SelvoModel&)> step);
    void post(const Ticket& ticket, std::function<void(SelvoModel&)> step);

    // Called by the model's destructor; later posts are dropped.
    void modelGone();
    // False once the model is gone: work whose results nobody can see any more may stop.
    bool modelExists();

private:
    std::mutex lock;
    SelvoModel* model;
};

} // namespace SelvoApp
