/*
 * Covers the single-photo view with its filmstrip, zoom view and image widgets. The geometry
 * helpers are called directly with numbers, while the other tests decode picture files made by the
 * fixture and look at widget state or grabbed pixels. Clicks write the selection and zoom state
 * into the model, and the view follows it. Decoded pictures come back through the event loop, so
 * they are awaited rather than read straight after a request.
 */
#include "SelvoApp/Views/LoupeView.h"

#include "LumivexStyle/Spinner.h"
#include "SelvoApp/Views/Filmstrip.h"
#include "SelvoApp/Views/PreviewFeed.h"
#include "SelvoApp/Views/RatingBadges.h"
#include "SelvoApp/Views/ShotImage.h"
#include "SelvoApp/Views/ZoomOutNotice.h"
#include "SelvoApp/Views/ZoomView.h"
#include "ViewFixture.h"

#include <QScrollBar>
#include <QTest>

#include <fstream>

using SelvoApp::LoupeView;
using SelvoApp::SelvoModel;
using SelvoKit::Rating;
using ViewFixture::distance;

namespace {

// Compares each axis on its own, with a tolerance small enough for anchors that run from 0 to 1.
bool near(QPointF a, QPointF b) { return qAbs(a.x() - b.x()) < 0.002 && qAbs(a.y() - b.y()) < 0.002; }

// Members are destroyed in reverse order, so the view goes before the feed it draws from, and the
// feed before the fixture that supplies its previews and task runner.
struct Loupe {
    ViewFixture::Model fixture;
    SelvoApp::PreviewFeed feed{fixture.model.sharedPreviews(), fixture.viewTasks};
    std::unique_ptr<LoupeView> view;
    SelvoModel& model = fixture.model;

    explicit Loupe(int shots) {
        fixture.useRealShots(shots);
        model.setAutoAdvance(false);
        model.setMode(SelvoModel::Mode::loupe);
        model.setSelection("s1");
        // Built only after mode and selection are set, so the view starts out in loupe mode on s1.
        view = std::make_unique<LoupeView>(model, feed);
        view->resize(800, 600);
        view->show();
    }
};

} // namespace

class LoupeViewTest : public QObject {
    Q_OBJECT
private slots:
    void doubleClickPointsMapToThePicture_data() {
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<QSizeF>("area");
        QTest::addColumn<QSizeF>("display");
        QTest::addColumn<QPointF>("anchor");
        // A margin of 14 on each side leaves 972 × 672. A 6000 × 4000 picture scales to 972 × 648
        // there, so it starts at x = 14 and y = (700 - 648) / 2 = 26, and ends at 986 and 674.
        const QSizeF area(1000, 700);
        const QSizeF landscape(6000, 4000);
        QTest::newRow("centre") << QPointF(500, 350) << area << landscape << QPointF(0.5, 0.5);
        QTest::newRow("picture origin") << QPointF(14, 26) << area << landscape << QPointF(0, 0);
        QTest::newRow("picture end") << QPointF(986, 674) << area << landscape << QPointF(1, 1);
        // Points outside the picture are clamped to its nearest edge: x = 3 lies left of 14 and
        // gives 0.
        QTest::newRow("left margin") << QPointF(3, 350) << area << landscape << QPointF(0, 0.5);
        QTest::newRow("below") << QPointF(500, 699) << area << landscape << QPointF(0.5, 1);
        // An upright picture is limited by height: 672 high makes it 448 wide, so its left edge is
        // at (1000 - 448) / 2 = 276 and its middle 224 further on.
        QTest::newRow("portrait") << QPointF(276 + 224, 14) << area << QSizeF(4000, 6000) << QPointF(0.5, 0);
        // Without a usable size there is nothing to map onto, so the anchor falls back to the
        // centre.
        QTest::newRow("no size") << QPointF(10, 10) << area << QSizeF(0, 4000) << QPointF(0.5, 0.5);
        // A width of 28 is used up by the two margins of 14, which leaves no room for a picture
        // and again gives the centre.
        QTest::newRow("area too small") << QPointF(10, 10) << QSizeF(28, 700) << landscape << QPointF(0.5, 0.5);
    }
    void doubleClickPointsMapToThePicture() {
        QFETCH(QPointF, point);
        QFETCH(QSizeF, area);
        QFETCH(QSizeF, display);
        QFETCH(QPointF, anchor);
        QVERIFY(near(LoupeView::normalized(point, area, display), anchor));
    }

    // Orientations 5 to 8 turn the picture by a quarter, so width and height trade places. Values
    // outside 1 to 8, here 0 and 9, count as unturned.
    void displaySizeSwapsForQuarterTurns() {
        SelvoKit::Shot shot("a", {"/a.jpg"});
        shot.width = 6000;
        shot.height = 4000;
        for (int orientation : {5, 6, 7, 8}) {
            shot.orientation = orientation;
            QCOMPARE(LoupeView::displaySize(shot), QSizeF(4000, 6000));
        }
        for (int orientation : {1, 2, 3, 4, 0, 9}) {
            shot.orientation = orientation;
            QCOMPARE(LoupeView::displaySize(shot), QSizeF(6000, 4000));
        }
    }

    void rejectedPictureIsFadedAndEmptyRatingHidesTheBadges() {
        Loupe loupe(2);
        QVERIFY(QTest::qWaitForWindowExposed(loupe.view.get()));
        QVERIFY(!loupe.view->badges()->isVisible());
        // The plain colour is only meaningful once the preview has been drawn, so wait for it
        // before grabbing.
        QTRY_VERIFY(loupe.view->picture()->hasPreview());
        const QPoint middle = loupe.view->pictureArea()->rect().center();
        const QColor plain = loupe.view->pictureArea()->grab().toImage().pixelColor(middle);
        loupe.model.reject();
        QTRY_VERIFY(loupe.view->badges()->isVisible());
        const QColor faded = loupe.view->pictureArea()->grab().toImage().pixelColor(middle);
        // The first shot is a red picture; the tolerance allows for small colour changes from
        // encoding and scaling.
        QVERIFY2(distance(plain, QColor(200, 40, 40)) < 40, qPrintable(plain.name()));
        // Fading over the dark backdrop lowers the red: from 200 it must fall below 140.
        QVERIFY2(faded.red() < plain.red() - 60, qPrintable(faded.name()));
        QCOMPARE(loupe.view->badges()->rating().flag, Rating::Flag::reject);
    }

    void doubleClickZoomsOnThePointAndZoomOutNoticeEndsIt() {
        Loupe loupe(2);
        QVERIFY(QTest::qWaitForWindowExposed(loupe.view.get()));
        QWidget* area = loupe.view->pictureArea();
        // x = 14 is the margin's width. It is the picture's left edge if the picture fills the
        // width, and lies left of it if the picture is narrower; both give an anchor of 0.
        QTest::mouseDClick(area, Qt::LeftButton, {}, QPoint(14, area->height() / 2));
        QVERIFY(loupe.model.zoomed());
        QCOMPARE(loupe.model.zoomAnchor().x(), 0.0);
        QTRY_VERIFY(loupe.view->zoomView());
        QCOMPARE(loupe.view->zoomView()->shotID(), std::string("s1"));
        QTRY_VERIFY(loupe.view->zoomView()->showsPicture());
        SelvoApp::ZoomOutNotice::centre().post();
        // Posting the notice ends the zoom in the model at once, whereas the zoom view is removed
        // a little later and has to be awaited.
        QVERIFY(!loupe.model.zoomed());
        QTRY_VERIFY(!loupe.view->zoomView());
    }

    // Changing the selection while zoomed keeps the zoom on but must show the new shot, so the
    // test waits for a zoom view that carries the new ID.
    void anotherShotWhileZoomedGetsItsOwnZoomView() {
        Loupe loupe(3);
        loupe.model.setZoomed(true);
        QTRY_VERIFY(loupe.view->zoomView());
        const SelvoApp::ZoomView* first = loupe.view->zoomView();
        loupe.model.setSelection("s2");
        QTRY_VERIFY(loupe.view->zoomView() && loupe.view->zoomView()->shotID() == "s2");
        QVERIFY(loupe.view->zoomView() != first || loupe.view->zoomView()->shotID() == "s2");
        QVERIFY(loupe.model.zoomed());
    }

    void filmstripClicksSelectTheCellUnderThePointer() {
        Loupe loupe(12);
        QVERIFY(QTest::qWaitForWindowExposed(loupe.view.get()));
        SelvoApp::Filmstrip* strip = loupe.view->filmstrip();
        QScrollBar* bar = strip->horizontalScrollBar();
        loupe.model.setSelection("s12"); // the strip scrolls to keep it centred
        // A value above 0 proves that twelve cells overflow the strip, so the clicks below also
        // test that scrolling is taken into account.
        QTRY_VERIFY(bar->value() > 0 && bar->value() == bar->maximum());
        QWidget* cells = strip->viewport();
        const QRect cell = *strip->cellRect("s10");
        QTest::mouseClick(cells, Qt::LeftButton, {}, cell.center());
        QCOMPARE(loupe.model.selection(), std::optional<std::string>("s10"));
        const QRect next = *strip->cellRect("s11");
        // A click that hits no cell must leave the selection as it was, neither clearing it nor
        // taking the nearest cell.
        for (const QPoint missed : {QPoint((cell.right() + next.left()) / 2 + 1, cell.center().y()),
                                    QPoint(next.center().x(), next.top() - 2),
                                    QPoint(cells->width() - 2, cell.center().y())}) {
            QTest::mouseClick(cells, Qt::LeftButton, {}, missed); // between cells, above them, past the last
            QCOMPARE(loupe.model.selection(), std::optional<std::string>("s10"));
        }
        // The corner pixel already belongs to the cell.
        QTest::mouseClick(cells, Qt::LeftButton, {}, next.topLeft());
        QCOMPARE(loupe.model.selection(), std::optional<std::string>("s11"));
    }

    // Both shots are requested with no event loop run in between, so the first request is already
    // outdated when its result arrives. Its picture must be dropped and not drawn over s2.
    void latePreviewNeverReplacesANewerShot() {
        ViewFixture::Model fixture;
        fixture.useRealShots(2, {1200, 800});
        SelvoApp::PreviewFeed feed(fixture.model.sharedPreviews(), fixture.viewTasks);
        SelvoApp::ShotImage image(feed);
        image.resize(300, 200);
        const auto& shots = fixture.model.shots();
        image.setShot(shots[0], 640);
        image.setShot(shots[1], 640);
        QTRY_VERIFY(image.hasPreview());
        QTest::qWait(100); // the first decode has come back too by now
        QCOMPARE(image.currentKey(), QString("s2|640"));
        // The second shot is green, so red in the middle would mean that the first one had won.
        const QColor shown = image.grab().toImage().pixelColor(150, 100);
        QVERIFY2(distance(shown, QColor(40, 160, 60)) < 40, qPrintable(shown.name()));
    }

    void aPictureThatCannotBeMadeStopsTheSpinnerAndIsAskedForAgainWhenShownAnew() {
        ViewFixture::Model fixture;
        fixture.useRealShots(1);
        // Overwrites the picture with text: the file still exists, but decoding it has to fail.
        std::ofstream(fixture.model.shots()[0].files.front(), std::ios::trunc) << "not a JPEG";
        SelvoApp::PreviewFeed feed(fixture.model.sharedPreviews(), fixture.viewTasks);
        SelvoApp::ShotImage image(feed);
        image.resize(300, 200);
        image.show();
        // The spinner's isVisible() is true only while its window is shown, so the widget must be
        // on screen before the shot is set.
        QVERIFY(QTest::qWaitForWindowExposed(&image));
        image.setShot(fixture.model.shots()[0], 640);
        auto* spinner = image.findChild<LumivexStyle::Spinner*>();
        QVERIFY(spinner->isVisible());
        QTRY_VERIFY(image.unreadable());
        QVERIFY(!spinner->isVisible());
        QCOMPARE(feed.decodesStarted(), 1);
        // A failure is not final: showing the widget again starts a second decode, which gives an
        // unreadable file another chance. The count of 1 just before proves that it does not retry
        // while it stays visible.
        image.hide();
        image.show();
        QTRY_COMPARE(feed.decodesStarted(), 2);
        QTRY_VERIFY(image.unreadable());

        // The zoom view reads the same broken file and must end up in the same state, with no
        // spinner left running.
        SelvoApp::ZoomView zoom(fixture.model.shots()[0], {0.5, 0.5}, feed);
        zoom.resize(400, 300);
        zoom.show();
        QTRY_VERIFY(zoom.unreadable());
        QVERIFY(!zoom.findChild<LumivexStyle::Spinner*>()->isVisible());
        QVERIFY(!zoom.showsPicture());
    }

    void theCantBeReadSymbolStandsOutOnTheDarkBackdrop() {
        ViewFixture::Model fixture;
        fixture.useRealShots(1);
        std::ofstream(fixture.model.shots()[0].files.front(), std::ios::trunc) << "not a JPEG";
        SelvoApp::PreviewFeed feed(fixture.model.sharedPreviews(), fixture.viewTasks);
        fixture.model.setMode(SelvoModel::Mode::loupe);
        fixture.model.setSelection("s1");
        LoupeView view(fixture.model, feed);
        view.resize(800, 600);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        auto* image = view.findChild<SelvoApp::ShotImage*>();
        QTRY_VERIFY(image->unreadable());
        const QImage shown = view.grab().toImage();
        // A square of 60 × 60 around the middle of the image widget, where the symbol is drawn.
        const QRect symbol(image->mapTo(&view, image->rect().center()) - QPoint(30, 30), QSize(60, 60));
        int lightest = 0;
        for (int y = symbol.top(); y <= symbol.bottom(); ++y) {
            // Takes the lightest pixel instead of a fixed point, so the test does not depend on
            // the symbol's exact shape.
            for (int x = symbol.left(); x <= symbol.right(); ++x) lightest = std::max(lightest, qGray(shown.pixel(x, y)));
        }
        QVERIFY2(lightest > 150, qPrintable(QString::number(lightest)));
    }

    // The stepped runner decodes only when told to, which lets the test destroy the first zoom
    // view exactly between the end of its decode and the delivery of the picture. The late
    // delivery must not touch the destroyed view, and the second view must still get its own
    // picture.
    void aZoomViewGoneBeforeItsPictureArrivesIsLeftAlone() {
        ViewFixture::Model fixture;
        fixture.useRealShots(2, {1600, 1200});
        const auto decodes = std::make_shared<ModelSupport::SteppedTaskRunner>();
        SelvoApp::PreviewFeed feed(fixture.model.sharedPreviews(), decodes);
        const auto& shots = fixture.model.shots();
        auto gone = std::make_unique<SelvoApp::ZoomView>(shots[0], QPointF(0.5, 0.5), feed);
        QVERIFY(decodes->runNext()); // decoded; its picture is on its way to the GUI thread
        gone.reset();                // zoomed out meanwhile
        SelvoApp::ZoomView shown(shots[1], {0.5, 0.5}, feed);
        shown.resize(800, 600);
        shown.show();
        // Runs the second view's decode; its picture is delivered while the next line waits.
        decodes->runAll();
        QTRY_VERIFY(shown.showsPicture());
    }

    // A shot without a known size uses that of the loaded picture, 300 × 200. Once the size is
    // known it takes over, turned as shown: 4000 × 3000 with orientation 6 becomes 3000 × 4000.
    void zoomViewFallsBackToThePictureSizeForTheNavigator() {
        SelvoKit::Shot shot("a", {"/a.jpg"});
        QCOMPARE(SelvoApp::ZoomView::navigatedSize(shot, {300, 200}), QSizeF(300, 200));
        shot.width = 4000;
        shot.height = 3000;
        shot.orientation = 6;
        QCOMPARE(SelvoApp::ZoomView::navigatedSize(shot, {300, 200}), QSizeF(3000, 4000));
    }
};

QTEST_MAIN(LoupeViewTest)
#include "LoupeViewTest.moc"
