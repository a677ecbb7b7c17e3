/*
 * Checks how launch keys on the command line change the model, and how the content view and the
 * welcome screen follow it. The launch key tests hand arguments to a fixture model and move a fake
 * clock forward by hand, so delays of a second or more are tested exactly and take no real time.
 * Loading a folder is queued on a fake task runner, which has to be run before the shots appear.
 * The later tests build the widgets, send them events and read back what they show.
 */
#include "SelvoApp/SelvoContentView.h"

#include "LumivexStyle/StepBar.h"
#include "SelvoApp/Edition.h"
#include "SelvoApp/Views/BrowserView.h"
#include "SelvoApp/Views/WelcomeView.h"
#include "ViewFixture.h"

#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;
using SelvoApp::SelvoContentView;
using SelvoApp::SelvoModel;

namespace {

// The program name fills the first place, as in argv, so the keys start at index 1. A key and its
// value are separate elements: "-LXMode" with "loupe" gives three arguments.
std::vector<std::string> launch(std::initializer_list<std::string> keys) {
    std::vector<std::string> arguments{"LumivexSelvo"};
    arguments.insert(arguments.end(), keys);
    return arguments;
}

// Applies the keys without building a view, with the fixture's own defaults and clock. Delayed
// keys take effect once the test advances that clock.
void apply(ViewFixture::Model& fixture) {
    SelvoContentView::applyLaunchKeys(fixture.model, *fixture.fakes.services.defaults, *fixture.fakes.scheduler);
}

} // namespace

class ContentViewTest : public QObject {
    Q_OBJECT
private slots:
    // The value is split at commas, pieces that aren't finite numbers are dropped, and exactly two
    // must be left; otherwise the anchor is the centre. So "inf,0.4,0.6" keeps two and is
    // accepted, while "nan,0.4" keeps one and is not. In "0.25, 0.75" the space spoils the second
    // piece, which leaves one as well. Accepted numbers are clamped to 0..1, so "2,-1" becomes
    // 1,0.
    void zoomAnchorParsing_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QPointF>("anchor");
        QTest::newRow("two numbers") << "0.25,0.75" << QPointF(0.25, 0.75);
        QTest::newRow("space after comma") << "0.25, 0.75" << QPointF(0.5, 0.5);
        QTest::newRow("piece skipped") << "0.2,x,0.8" << QPointF(0.2, 0.8);
        QTest::newRow("empty pieces") << ",,0.3,,0.6," << QPointF(0.3, 0.6);
        QTest::newRow("three numbers") << "1,2,3" << QPointF(0.5, 0.5);
        QTest::newRow("not finite") << "nan,0.4" << QPointF(0.5, 0.5);
        QTest::newRow("infinite") << "inf,0.4,0.6" << QPointF(0.4, 0.6);
        QTest::newRow("clamped") << "2,-1" << QPointF(1, 0);
    }
    void zoomAnchorParsing() {
        QFETCH(QString, value);
        QFETCH(QPointF, anchor);
        ViewFixture::Model fixture(launch({"-LXZoom", value.toStdString()}));
        apply(fixture);
        QCOMPARE(fixture.model.zoomAnchor(), anchor);
        QVERIFY(!fixture.model.zoomed());
        // The anchor is set at once, but the zoom starts at exactly 1200 ms: still off at 1199, on
        // one millisecond later.
        fixture.fakes.scheduler->advance(1199ms);
        QVERIFY(!fixture.model.zoomed());
        fixture.fakes.scheduler->advance(1ms);
        QVERIFY(fixture.model.zoomed());
        QCOMPARE(fixture.model.mode(), SelvoModel::Mode::loupe);
    }

    void modeIsExact_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("loupe");
        QTest::newRow("loupe") << "loupe" << true;
        QTest::newRow("Loupe") << "Loupe" << false;
        QTest::newRow("grid") << "grid" << false;
    }
    void modeIsExact() {
        QFETCH(QString, value);
        QFETCH(bool, loupe);
        ViewFixture::Model fixture(launch({"-LXMode", value.toStdString()}));
        apply(fixture);
        QCOMPARE(fixture.model.mode() == SelvoModel::Mode::loupe, loupe);
    }

    void sheetsAndSelectionLandInOrderAfterTheirDelays() {
        ViewFixture::Model fixture(launch({"-LXShowAskAI", "YES", "-LXSelect", "IMG_9", "-LXShowHandoff", "1"}));
        QStringList order;
        connect(&fixture.model, &SelvoModel::showAskAIChanged, this, [&] { order << "ask"; });
        connect(&fixture.model, &SelvoModel::selectionChanged, this, [&] { order << "select"; });
        apply(fixture);
        // The hand-off sheet has no delay, unlike the other two keys, which both fall due at 1000
        // ms and must keep this order. YES and 1 both count as true.
        QVERIFY(fixture.model.showHandoff());
        QVERIFY(order.isEmpty());
        fixture.fakes.scheduler->advance(999ms);
        QVERIFY(order.isEmpty());
        fixture.fakes.scheduler->advance(1ms);
        QCOMPARE(order, (QStringList{"ask", "select"}));
        QCOMPARE(fixture.model.selection(), std::optional<std::string>("IMG_9"));
    }

    void noKeysDoNothing() {
        ViewFixture::Model fixture;
        apply(fixture);
        fixture.fakes.scheduler->advance(5s);
        QVERIFY(!fixture.model.folder());
        QVERIFY(!fixture.model.showHandoff() && !fixture.model.showAskAI() && !fixture.model.zoomed());
        QCOMPARE(fixture.model.mode(), SelvoModel::Mode::grid);
    }

    void delayedActionsWaitForTheOpenedFolder() {
        TestSupport::TempDir shoot;
        ViewFixture::writeJPEG(shoot / "A.jpg", {64, 48}, Qt::red);
        ViewFixture::writeJPEG(shoot / "B.jpg", {64, 48}, Qt::blue);
        ViewFixture::Model fixture(launch({"-LXOpenFolder", shoot.path().string(), "-LXSelect", "B", "-LXZoom", "0.1,0.2"}));
        apply(fixture);
        QCOMPARE(fixture.model.folder(), std::optional<std::filesystem::path>(shoot.path()));
        // Two seconds is past the 1200 ms of the zoom, yet it must hold back while the folder's
        // work is still queued.
        fixture.fakes.scheduler->advance(2s);
        QVERIFY(!fixture.model.zoomed());
        // Finishing one task can lead to another through the event loop, so both are run in turn
        // until nothing is waiting.
        do {
            fixture.fakes.tasks->runAll();
            QCoreApplication::processEvents();
        } while (fixture.fakes.tasks->waitingTasks() > 0);
        QTRY_COMPARE(fixture.model.shots().size(), size_t(2));
        QTRY_VERIFY(fixture.model.zoomed());
        QCOMPARE(fixture.model.selection(), std::optional<std::string>("B"));
        QCOMPARE(fixture.model.zoomAnchor(), QPointF(0.1, 0.2));
    }

    void facesFollowTheFolderAndKeysApplyOnFirstShowOnly() {
        TestSupport::TempDir shoot;
        ViewFixture::Model fixture(launch({"-LXShowHandoff", "YES"}));
        SelvoContentView view(fixture.model);
        QCOMPARE(SelvoApp::SelvoEdition::of(view.browser()).kind, SelvoApp::SelvoEdition::Kind::direct);
        QCOMPARE(SelvoApp::SelvoEdition::of(nullptr), SelvoApp::SelvoEdition::appStore);
        QCOMPARE(view.stepBar()->accessibleName().left(20), QString("Step 1 of 3: Open. O"));
        QVERIFY(!view.showsBrowser());
        // Building the view leaves the keys alone; the first show applies them. The flag is
        // cleared before the second show so that applying them again would be noticed.
        QVERIFY(!fixture.model.showHandoff());
        view.show();
        QVERIFY(fixture.model.showHandoff());
        fixture.model.setShowHandoff(false);
        view.hide();
        view.show();
        QVERIFY(!fixture.model.showHandoff());

        fixture.model.open(shoot.path());
        QTRY_VERIFY(view.showsBrowser());
        fixture.model.close();
        QTRY_VERIFY(!view.showsBrowser());
        QVERIFY(view.welcome()->isVisible());
    }

    void welcomeListsTheFiveNewestRecentFolders() {
        ViewFixture::Model fixture;
        std::vector<std::unique_ptr<TestSupport::TempDir>> folders;
        // Nine folders are opened, more than the five listed. Newest first means entry i is
        // folders[8 - i]: entry 0 is the last one opened and entry 4 is folders[4].
        for (int i = 0; i < 9; ++i) {
            folders.push_back(std::make_unique<TestSupport::TempDir>());
            fixture.model.open(folders.back()->path());
        }
        fixture.model.close();
        SelvoApp::WelcomeView welcome(fixture.model);
        QStringList listed;
        // Buttons are picked out by their tooltips, which hold the full path of a recent folder;
        // those without one are passed over.
        for (const QPushButton* button : welcome.findChildren<QPushButton*>())
            if (!button->toolTip().isEmpty()) listed << button->toolTip();
        QCOMPARE(listed.size(), 5);
        for (int i = 0; i < 5; ++i) QCOMPARE(listed[i], QString::fromStdString(folders[size_t(8 - i)]->path().string()));
    }

    void aDragOfFilesHighlightsTheDropBox() {
        ViewFixture::Model fixture;
        SelvoApp::WelcomeView welcome(fixture.model);
        welcome.resize(900, 600);
        welcome.show();
        QMimeData files;
        files.setUrls({QUrl::fromLocalFile("/tmp")});
        QDragEnterEvent enter(QPoint(450, 300), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&welcome, &enter);
        QVERIFY(welcome.targeted());
        QDragLeaveEvent leave;
        QApplication::sendEvent(&welcome, &leave);
        QVERIFY(!welcome.targeted());
        QMimeData text;
        text.setText("not a file");
        QDragEnterEvent other(QPoint(450, 300), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&welcome, &other);
        QVERIFY(!welcome.targeted());
    }

    void droppedFilesOpenTheirFolder() {
        TestSupport::TempDir shoot;
        const auto photo = ViewFixture::writeJPEG(shoot / "DCIM" / "A.jpg", {64, 48}, Qt::red);
        // A folder stands for itself, and a file for the folder that holds it, even when the file
        // doesn't exist. With the second argument true the same photo gives no folder.
        QCOMPARE(SelvoApp::WelcomeView::folderToOpen(shoot / "DCIM", false), std::optional(shoot / "DCIM"));
        QCOMPARE(SelvoApp::WelcomeView::folderToOpen(photo, false), std::optional(shoot / "DCIM"));
        QCOMPARE(SelvoApp::WelcomeView::folderToOpen(shoot / "DCIM" / "gone.jpg", false), std::optional(shoot / "DCIM"));
        QCOMPARE(SelvoApp::WelcomeView::folderToOpen(photo, true), std::nullopt);
        ViewFixture::Model fixture;
        SelvoApp::WelcomeView welcome(fixture.model);
        welcome.dropped(photo);
        QCOMPARE(fixture.model.folder(), std::optional(shoot / "DCIM"));
    }
};

QTEST_MAIN(ContentViewTest)
#include "ContentViewTest.moc"
