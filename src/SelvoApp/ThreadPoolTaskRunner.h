#pragma once

#include "SelvoApp/TaskRunner.h"

#include <QThreadPool>

namespace SelvoApp {

// The standard task runner: detached tasks at normal or low priority, the work views wait for on a pool of its
// own as wide as the machine, the concurrent loop over all cores, the checks' workers on a pool of exactly 4
// low-priority threads, the prefetch on 2 threads of the lowest priority, and saves on a thread of their own.
// Destroying the runner waits for the work it was given, so no save is lost when the application quits.
class ThreadPoolTaskRunner final : public TaskRunner {
public:
    static constexpr int checkWorkerThreads = 4;
    static constexpr int prefetchThreads = 2;

    ThreadPoolTaskRunner();

    void detach(Priority priority, std::function<void()> task) override;
    void concurrentPerform(std::size_t count, const std::function<void(std::size_t)>& body) override;
    void runWorkers(std::size_t workers, const std::function<void()>& worker) override;
    void prefetch(std::function<void()> job) override;
    void save(std::function<void()> job) override;

private:
    // Declared first so they outlive the detached tasks that use them.
    QThreadPool savePool;
    QThreadPool loopPool;
    QThreadPool workerPool;
    QThreadPool prefetchPool;
    QThreadPool userInteractivePool;
    QThreadPool userInitiatedPool;
    QThreadPool utilityPool;
};

} // namespace SelvoApp
