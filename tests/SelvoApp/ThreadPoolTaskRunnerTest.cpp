/*
 * Runs the task runner on real threads and checks where its closures execute, how often and in
 * what order. Each test builds its own runner and gathers results in atomics, under a mutex, or by
 * reading them after the runner has ended. Two tests hold their tasks at a condition variable
 * until enough distinct threads have arrived, so too few threads show up as a set that is too
 * small. Tests that end the runner in an inner block rely on its destructor to wait for
 * outstanding work.
 */
#include "SelvoApp/ThreadPoolTaskRunner.h"

#include <QTest>
#include <QThread>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

class ThreadPoolTaskRunnerTest : public QObject {
    Q_OBJECT

private slots:
    void concurrentPerformRunsEveryIndexOnce() {
        SelvoApp::ThreadPoolTaskRunner runner;
        // The counters start at zero: a skipped index leaves 0 and a repeated one gives 2, and
        // both fail against 1.
        std::vector<std::atomic<int>> runs(1000);
        runner.concurrentPerform(runs.size(), [&](std::size_t i) { ++runs[i]; });
        for (const auto& count : runs) QCOMPARE(count.load(), 1);
        runner.concurrentPerform(0, [](std::size_t) { QFAIL("no index to run"); });
    }

    void checkWorkersRunTogetherOnFourLowPriorityThreads() {
        SelvoApp::ThreadPoolTaskRunner runner;
        std::mutex lock;
        std::condition_variable arrived;
        std::set<std::thread::id> threads;
        std::atomic<bool> lowered{true};
        runner.runWorkers(4, [&] {
            lowered = lowered && QThread::currentThread()->priority() == QThread::LowPriority;
            std::unique_lock guard(lock);
            threads.insert(std::this_thread::get_id());
            arrived.notify_all();
            // Each worker waits for the other three: only four threads at once get past this.
            arrived.wait_for(guard, std::chrono::seconds(10), [&] { return threads.size() == 4; });
        });
        QCOMPARE(threads.size(), std::size_t(4));
        QVERIFY(lowered);
    }

    void viewWorkRunsOnAsManyThreadsAsTheMachineHas() {
        SelvoApp::ThreadPoolTaskRunner runner;
        const std::size_t cores = std::size_t(QThread::idealThreadCount());
        std::mutex lock;
        std::condition_variable arrived;
        std::set<std::thread::id> threads;
        std::atomic<int> finished{0};
        for (std::size_t i = 0; i < cores; ++i) {
            runner.detach(SelvoApp::TaskRunner::Priority::userInteractive, [&] {
                std::unique_lock guard(lock);
                threads.insert(std::this_thread::get_id());
                arrived.notify_all();
                // With 8 cores, eight tasks must be waiting here together. The timeout makes a
                // smaller pool fail instead of hang.
                arrived.wait_for(guard, std::chrono::seconds(10), [&] { return threads.size() == cores; });
                ++finished;
            });
        }
        QTRY_COMPARE(finished.load(), int(cores));
        // Each task inserts its id before it raises finished, so the set is complete by now and
        // can be read without the lock.
        QCOMPARE(threads.size(), cores);
    }

    void savesRunInTheOrderGiven() {
        std::vector<int> order;
        {
            SelvoApp::ThreadPoolTaskRunner runner;
            // The vector has no lock, so this also relies on saves never overlapping.
            for (int i = 0; i < 50; ++i) runner.save([&order, i] { order.push_back(i); });
        } // the runner waits for its work
        QCOMPARE(order.size(), std::size_t(50));
        QVERIFY(std::is_sorted(order.begin(), order.end()));
    }

    void detachedTasksAndPrefetchesRun() {
        std::atomic<int> ran{0};
        {
            SelvoApp::ThreadPoolTaskRunner runner;
            runner.detach(SelvoApp::TaskRunner::Priority::userInitiated, [&] { ++ran; });
            runner.detach(SelvoApp::TaskRunner::Priority::utility, [&] {
                runner.concurrentPerform(10, [&](std::size_t) { ++ran; }); // a loop inside a task
            });
            runner.prefetch([&] { ++ran; });
        }
        // One from the first task, ten from the loop and one from the prefetch.
        QCOMPARE(ran.load(), 12);
    }
};

QTEST_GUILESS_MAIN(ThreadPoolTaskRunnerTest)
#include "ThreadPoolTaskRunnerTest.moc"
