#pragma once

#include "SelvoApp/Ticket.h"

#include <cstddef>
#include <functional>

namespace SelvoApp {

// Where the application's background work runs. The standard runner uses thread pools; a test may run the work
// on its own thread, one task at a time.
class TaskRunner {
public:
    // userInteractive: work a view waits for on screen (pictures to show); userInitiated: work the user asked
    // for (a folder scan, a sheet's task); utility: long work in the background (the checks).
    enum class Priority { userInteractive, userInitiated, utility };

    virtual ~TaskRunner() = default;

    // Starts a detached task; it is never cancelled.
    virtual void detach(Priority priority, std::function<void()> task) = 0;
    // Runs body(0) … body(count − 1) spread over threads of the runner's choosing; returns when all are done.
    virtual void concurrentPerform(std::size_t count, const std::function<void(std::size_t)>& body) = 0;
    // Runs `worker` on exactly `workers` threads at lowered priority; returns when every one has returned.
    virtual void runWorkers(std::size_t workers, const std::function<void()>& worker) = 0;
    // Runs a preview prefetch on a small bounded pool of low priority.
    virtual void prefetch(std::function<void()> job) = 0;
    // Runs a file save on one thread, saves in the order given.
    virtual void save(std::function<void()> job) = 0;

    // Starts a task that is skipped when its ticket is cancelled before a thread takes it up.
    void start(Priority priority, const Ticket& ticket, std::function<void()> task) {
        detach(priority, [ticket, task = std::move(task)] {
            if (!ticket.cancelled()) task();
        });
    }
};

} // namespace SelvoApp
