/*
 * Tests handing work to a task runner and getting its progress and result back on the GUI thread.
 * Deliveries wait in the event loop, so each test has to process events before it looks at them.
 * Real threads show which thread a delivery lands on, while the stepped runner lets a ticket be
 * cancelled at an exact point between queuing, working and delivering.
 */
#include "SelvoApp/BackgroundTask.h"
#include "SelvoApp/ThreadPoolTaskRunner.h"

#include "ModelSupport/FakeServices.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>

#include <vector>

using SelvoApp::BackgroundTask::post;
using SelvoApp::BackgroundTask::run;
using Priority = SelvoApp::TaskRunner::Priority;

class BackgroundTaskTest : public QObject {
    Q_OBJECT

private slots:
    void progressAndResultArriveOnTheGUIThreadInOrder() {
        SelvoApp::ThreadPoolTaskRunner runner;
        std::vector<int> arrived;
        bool onGUIThread = true;
        // Stays true only if every delivery ran on the application's thread; one miss is not
        // overwritten by a later hit.
        const auto here = [&] { onGUIThread = onGUIThread && QThread::currentThread() == QCoreApplication::instance()->thread(); };
        run(
            runner, Priority::userInitiated,
            [&](const SelvoApp::Ticket& ticket) {
                for (int step = 1; step <= 3; ++step) {
                    // `step` is copied because the loop has moved on, or ended, by the time the
                    // delivery runs.
                    post(ticket, [&, step] {
                        here();
                        arrived.push_back(step);
                    });
                }
                return 40;
            },
            [&](int result) {
                here();
                arrived.push_back(result);
            });
        QTRY_COMPARE(arrived, (std::vector<int>{1, 2, 3, 40}));
        QVERIFY(onGUIThread);
    }

    void aCancelledTicketSkipsWorkNotBegunAndHandsNothingBack() {
        ModelSupport::SteppedTaskRunner runner;
        int worked = 0;
        std::vector<int> delivered;
        const auto work = [&](const SelvoApp::Ticket&) { return ++worked; };
        const auto done = [&](int result) { delivered.push_back(result); };

        run(runner, Priority::userInteractive, work, done).cancel(); // before it began
        const auto late = run(runner, Priority::userInteractive, work, done);
        // Takes the cancelled task from the queue without doing its work.
        QVERIFY(runner.runNext());
        QVERIFY(runner.runNext()); // the second ran; its result waits for the GUI thread
        late.cancel();
        const auto kept = run(runner, Priority::userInteractive, work, done);
        runner.runAll();
        QCoreApplication::processEvents();
        QCOMPARE(worked, 2);
        // The second task counted to 1, but its result was cancelled while waiting. The third
        // counted to 2, and that alone is delivered.
        QCOMPARE(delivered, std::vector<int>{2});

        // The same rule holds for work given straight to the runner.
        SelvoApp::Ticket dropped;
        runner.start(Priority::utility, dropped, [&] { ++worked; });
        dropped.cancel();
        runner.runAll();
        QCOMPARE(worked, 2);
    }

    void aHeldTicketIsCancelledWhenReplacedOrGone() {
        SelvoApp::Ticket first;
        SelvoApp::Ticket second;
        {
            SelvoApp::HeldTicket held;
            held = first;
            held = second;
            QVERIFY(first.cancelled());
            QVERIFY(!second.cancelled());
        }
        QVERIFY(second.cancelled());
    }
};

QTEST_GUILESS_MAIN(BackgroundTaskTest)
#include "BackgroundTaskTest.moc"
