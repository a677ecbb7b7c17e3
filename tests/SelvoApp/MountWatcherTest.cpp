/*
 * Checks that MountWatcher signals real mounts and unmounts, that it stays silent without a mount
 * table, and that the model passes its signal on. The first test mounts a tmpfs in a private
 * namespace and is skipped where that isn't allowed. The others name a table that doesn't exist,
 * so real mounts can't disturb their counts.
 */
#include "SelvoApp/MountWatcher.h"
#include "SelvoApp/SelvoModel.h"

#include "ModelSupport/FakeServices.h"
#include "support/TempDir.h"

#include <QSignalSpy>
#include <QTest>

#include <cerrno>
#include <sched.h>
#include <sys/mount.h>

class MountWatcherTest : public QObject {
    Q_OBJECT

private slots:
    void signalsEachMountAndUnmount() {
        // A mount namespace of the test's own, with nothing shared back to the system.
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            QSKIP("mounting needs a private mount namespace, which this process may not make");
        TestSupport::TempDir card;
        SelvoApp::MountWatcher watcher;
        QSignalSpy changed(&watcher, &SelvoApp::MountWatcher::mountsChanged);
        QTest::qWait(50);
        QCOMPARE(changed.count(), 0);

        QVERIFY(::mount("none", card.path().c_str(), "tmpfs", 0, "size=1m") == 0);
        QVERIFY(changed.wait(2000));
        // Forgets the signal of the mount, so that the count after the pause shows only surplus
        // ones.
        changed.clear();
        QTest::qWait(50);
        QCOMPARE(changed.count(), 0); // one change, one signal
        QVERIFY(::umount(card.path().c_str()) == 0);
        QVERIFY(changed.wait(2000));
    }

    void aMissingTableGivesNoSignals() {
        SelvoApp::MountWatcher watcher("/nonexistent/mountinfo");
        QSignalSpy changed(&watcher, &SelvoApp::MountWatcher::mountsChanged);
        QTest::qWait(20);
        QCOMPARE(changed.count(), 0);
    }

    void theModelRedrawsTheRecentFoldersOnMountChanges() {
        TestSupport::TempDir catalogs;
        ModelSupport::FakeServices fakes(catalogs.path());
        // Has to be set before the model is built from these services.
        fakes.services.mountWatcher = std::make_shared<SelvoApp::MountWatcher>("/nonexistent/mountinfo");
        SelvoApp::SelvoModel model(fakes.services);
        QSignalSpy recent(&model, &SelvoApp::SelvoModel::recentFoldersChanged);
        QSignalSpy whole(&model, &SelvoApp::SelvoModel::changed);
        emit fakes.services.mountWatcher->mountsChanged();
        // The recent folders' signal has arrived by the time the emit returns, whereas `changed`
        // must still come from the event loop.
        QCOMPARE(recent.count(), 1);
        QVERIFY(whole.wait(1000));
    }
};

QTEST_GUILESS_MAIN(MountWatcherTest)
#include "MountWatcherTest.moc"
