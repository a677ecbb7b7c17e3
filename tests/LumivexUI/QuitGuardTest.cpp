/*
 * Checks what happens to unsaved ratings when the window closes or the process is told to end. A
 * fixture provokes a failed save by making the catalogs folder read-only, and a callback replaces
 * the question to the user with a recorded text and a preset answer. Results are read back from
 * disk, so a rating held only in memory does not count as saved.
 */
#include "LumivexUI/QuitGuard.h"

#include "SelvoApp/SelvoModel.h"
#include "SelvoKit/Catalog.h"

#include "ModelSupport/FakeServices.h"
#include "ModelSupport/PhotoFolder.h"
#include "support/PermissionsEnforced.h"
#include "support/TempDir.h"

#include <QEventLoop>
#include <QMainWindow>
#include <QTest>
#include <QTimer>

#include <csignal>

namespace fs = std::filesystem;

namespace {

const SelvoKit::Rating picked{0, SelvoKit::Rating::Flag::pick, SelvoKit::Rating::Label::none};

// A window on a folder of one photo whose pick could not be saved: the catalogs folder is read-only.
struct Guarded {
    // The folder is opened and its tasks settled while catalogs are still writable; only then is
    // it locked, so that the pick is what fails to save.
    Guarded() {
        shoot.jpeg("A.jpg");
        model.setAutoAdvance(false);
        model.open(shoot.path());
        fakes.tasks->settle();
        window.show();
        catalogsWritable(false);
        model.pick();
        QCoreApplication::processEvents();
    }

    void catalogsWritable(bool writable) const { TestSupport::setWritable(catalogs.path(), writable); }

    // Opens a new Catalog on each call, so it reports what was written and not what the model
    // remembers.
    SelvoKit::RatingsMap onDisk() const { return SelvoKit::Catalog(shoot.path(), catalogs.path()).ratings(); }

    ModelSupport::PhotoFolder shoot;
    TestSupport::TempDir catalogs;
    ModelSupport::FakeServices fakes{catalogs.path()};
    SelvoApp::SelvoModel model{fakes.services};
    QMainWindow window;
    QStringList questions;
    bool quitAnyway = false;
    // Refers to questions and quitAnyway, which are declared above the guard and so outlive it.
    LumivexUI::QuitGuard guard{window, model, [this](QWidget&, const QString& question) {
                                   questions << question;
                                   return quitAnyway;
                               }};
};

} // namespace

class QuitGuardTest : public QObject {
    Q_OBJECT
private slots:
    void closingAsksOnlyWhileRatingsStayUnsaved() {
        // Root's capabilities override file permissions and would let the save succeed. The object
        // stays alive for the whole test, and the test is skipped if they cannot be dropped.
        const TestSupport::PermissionsEnforced enforced;
        if (!enforced.holds()) QSKIP("cannot drop the capabilities that override permissions");
        Guarded guarded;
        QVERIFY(guarded.model.catalogWarning().has_value());

        QVERIFY(!guarded.window.close()); // Cancel
        QCOMPARE(guarded.questions,
                 QStringList{"Some ratings could not be saved (Permission denied). Quit anyway?"});
        QVERIFY(guarded.window.isVisible());
        // The save still fails, so the question comes a second time, but now the answer lets the
        // window close.
        guarded.quitAnyway = true;
        QVERIFY(guarded.window.close());
        QCOMPARE(guarded.questions.size(), 2);

        guarded.catalogsWritable(true);
        guarded.window.show();
        QVERIFY(guarded.window.close()); // the save is tried once more and succeeds: nothing to ask
        QCOMPARE(guarded.questions.size(), 2);
        QCOMPARE(guarded.onDisk(), (SelvoKit::RatingsMap{{"A", picked}}));
    }

    void aTerminationSignalSavesAndEndsWithoutAsking() {
        const TestSupport::PermissionsEnforced enforced;
        if (!enforced.holds()) QSKIP("cannot drop the capabilities that override permissions");
        Guarded guarded;
        // The folder can be written again, but the pick is still unsaved; the signal has to bring
        // about the save.
        guarded.catalogsWritable(true);
        QEventLoop running;
        // Raised from inside the loop, so that it is already running when the signal arrives.
        // Unhandled, SIGTERM would end the test process itself.
        QTimer::singleShot(0, [] { std::raise(SIGTERM); });
        // Ends a loop that nothing else stops after 10 seconds with 1, so a missed signal fails
        // the comparison with 0 instead of hanging.
        QTimer::singleShot(10000, &running, [&running] { running.exit(1); });
        QCOMPARE(running.exec(), 0);
        QVERIFY(guarded.questions.isEmpty());
        QCOMPARE(guarded.onDisk(), (SelvoKit::RatingsMap{{"A", picked}}));
    }
};

QTEST_MAIN(QuitGuardTest)
#include "QuitGuardTest.moc"
