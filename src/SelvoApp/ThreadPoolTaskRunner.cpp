/*
 * Spreads background work over separate Qt thread pools, so a long queue of one kind takes no
 * threads from another. Detached tasks, prefetches and saves are queued and the caller goes on,
 * while concurrentPerform and runWorkers hold their caller on a Completion that the finishing
 * threads count down. The pools are set up in the constructor, before a task can reach them.
 */
#include "SelvoApp/ThreadPoolTaskRunner.h"

#include <QThread>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace SelvoApp {
namespace {

// Counts finished pieces of work and lets one thread wait for all of them.
class Completion {
public:
    // With 0 expected, wait() returns at once, which covers runWorkers called for no workers.
    explicit Completion(std::size_t expected) : remaining(expected) {}

    void finishOne() {
        std::lock_guard guard(lock);
        // Notified under the lock, so the waiter cannot return and destroy a Completion on its
        // stack while notify_all still uses the condition variable.
        if (--remaining == 0) allDone.notify_all();
    }

    void wait() {
        std::unique_lock guard(lock);
        // The predicate covers spurious wake-ups and work that finished before the wait began.
        allDone.wait(guard, [this] { return remaining == 0; });
    }

private:
    std::mutex lock;
    std::condition_variable allDone;
    std::size_t remaining;
};

} // namespace

ThreadPoolTaskRunner::ThreadPoolTaskRunner() {
    savePool.setMaxThreadCount(1); // one thread takes the saves in order
    workerPool.setMaxThreadCount(checkWorkerThreads);
    workerPool.setThreadPriority(QThread::LowPriority);
    prefetchPool.setMaxThreadCount(prefetchThreads);
    prefetchPool.setThreadPriority(QThread::LowestPriority);
    utilityPool.setThreadPriority(QThread::LowPriority);
    userInteractivePool.setMaxThreadCount(QThread::idealThreadCount());
}

void ThreadPoolTaskRunner::detach(Priority priority, std::function<void()> task) {
    switch (priority) {
    case Priority::userInteractive: userInteractivePool.start(std::move(task)); break;
    case Priority::userInitiated: userInitiatedPool.start(std::move(task)); break;
    case Priority::utility: utilityPool.start(std::move(task)); break;
    }
}

void ThreadPoolTaskRunner::concurrentPerform(std::size_t count, const std::function<void(std::size_t)>& body) {
    if (count == 0) return;
    struct Loop {
        Loop(std::size_t count, const std::function<void(std::size_t)>& body) : count(count), body(body), done(count) {}
        const std::size_t count;
        const std::function<void(std::size_t)>& body; // used only while indices remain, so while the caller waits
        std::atomic<std::size_t> next{0};
        Completion done;

        void run() {
            // Each fetch of next hands an index to one thread only. With count 3 and two threads,
            // one may take 0 and 2 and the other 1; both then draw 3 or more and stop.
            for (std::size_t i = next++; i < count; i = next++) {
                body(i);
                done.finishOne();
            }
        }
    };
    // Shared ownership, because a helper stuck in the queue may start after the caller has
    // returned. It then finds next past count and leaves without touching body.
    const auto loop = std::make_shared<Loop>(count, body);
    // One less than the threads wanted, as the caller is one of them: on a pool of 8, count 10
    // gives 7 helpers, count 3 gives 2, and count 1 gives none.
    const auto helpers = std::min<std::size_t>(count, std::size_t(std::max(1, loopPool.maxThreadCount()))) - 1;
    for (std::size_t i = 0; i < helpers; ++i) loopPool.start([loop] { loop->run(); });
    loop->run(); // the caller takes part, so the loop ends even while the pool is busy elsewhere
    loop->done.wait();
}

void ThreadPoolTaskRunner::runWorkers(std::size_t workers, const std::function<void()>& worker) {
    Completion done(workers);
    for (std::size_t i = 0; i < workers; ++i) {
        // Capturing references to the caller's stack holds only because done.wait() below keeps
        // that stack in place until the last worker has returned.
        workerPool.start([&worker, &done] {
            worker();
            done.finishOne();
        });
    }
    done.wait();
}

void ThreadPoolTaskRunner::prefetch(std::function<void()> job) { prefetchPool.start(std::move(job)); }

void ThreadPoolTaskRunner::save(std::function<void()> job) { savePool.start(std::move(job)); }

} // namespace SelvoApp
