#pragma once

#include <cstddef>
#include <functional>

namespace SelvoApp {

// Where the model's background work runs. The standard runner uses thread pools; a test may run the work
// on its own thread, one task at a time.
class TaskRunner {
public:
    enum class Priority { userInitiated, utility };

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
};

} // namespace SelvoApp
