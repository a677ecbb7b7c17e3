#pragma once

#include "SelvoApp/TaskRunner.h"

#include <functional>
#include <utility>

namespace SelvoApp::BackgroundTask {

// Hands a step to the GUI thread, where it runs unless the ticket has been cancelled by then. A ticket cancelled
// on the GUI thread is final there: no step of it runs afterwards, so a receiver that cancels its ticket when it
// goes is never called late.
void post(const Ticket& ticket, std::function<void()> step);

// Runs `work(ticket)` on the runner, then `done(result)` on the GUI thread. The work may post progress with
// `post(ticket, step)` and may stop early once `ticket.cancelled()`; a ticket cancelled before the work starts
// skips it, and once cancelled nothing more is handed back.
template <class Work, class Done>
Ticket run(TaskRunner& tasks, TaskRunner::Priority priority, Work work, Done done) {
    Ticket ticket;
    tasks.start(priority, ticket, [ticket, work = std::move(work), done = std::move(done)]() mutable {
        post(ticket, [done, result = work(ticket)]() mutable { done(std::move(result)); });
    });
    return ticket;
}

} // namespace SelvoApp::BackgroundTask
