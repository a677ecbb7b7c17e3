/*
 * Drives a real zoom view with synthetic wheel and mouse events and checks what it publishes
 * through the shared zoom state. The view needs a laid out, exposed window before a picture can
 * open, so tests show it and wait first. Events are sent straight to the viewport and take effect
 * before the call returns; only resizes and the clearing of a navigator request are given time in
 * the event loop.
 */
#include "SelvoApp/Views/ZoomOutNotice.h"
#include "SelvoApp/Views/ZoomScrollView.h"
#include "SelvoApp/Views/ZoomState.h"

#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

using namespace SelvoApp;

namespace {

// Each call makes separate image data, so two pictures of equal size and colour still count as
// different ones to the view.
QImage picture(int width, int height) {
    QImage image(width, height, QImage::Format_RGBA8888_Premultiplied);
    image.fill(Qt::darkGreen);
    return image;
}

bool near(const QRectF& a, const QRectF& b) {
    // These are fractions of the picture: 0.002 of a width of 2400 is about 5 pixels.
    return qAbs(a.x() - b.x()) < 0.002 && qAbs(a.y() - b.y()) < 0.002 && qAbs(a.width() - b.width()) < 0.002 &&
           qAbs(a.height() - b.height()) < 0.002;
}

void ctrlWheel(QWidget* viewport, QPoint at, int steps) {
    // Qt reports 120 units of angle for one notch of a usual wheel; negative steps zoom out.
    QWheelEvent event(at, viewport->mapToGlobal(at), {}, {0, 120 * steps}, Qt::NoButton, Qt::ControlModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &event);
}

// A shown 1200 × 800 zoom surface holding a 2400 × 1600 picture centred on its middle.
struct Surface {
    // Declared before the view, which holds on to it: it is built first and destroyed last.
    ZoomState state;
    ZoomScrollView view{state};

    Surface() {
        view.resize(1200, 800);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.setPicture(picture(2400, 1600), {0.5, 0.5});
    }
};

} // namespace

class ZoomViewTest : public QObject {
    Q_OBJECT
private slots:
    void pictureWaitsForALaidOutViewThenOpensAtFullSize() {
        ZoomState state;
        ZoomScrollView view(state);
        view.setPicture(picture(2400, 1600), {0.5, 0.5});
        QCOMPARE(view.documentSize(), QSizeF()); // no width yet
        view.resize(1200, 800);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QCOMPARE(view.documentSize(), QSizeF(2400, 1600));
        QCOMPARE(view.magnification(), 1.0);
        QCOMPARE(state.magnification(), 1.0);
        // Measured from the viewport rather than 1200 × 800, since a frame or scroll bars may take
        // some room. With the full size, the part would be half of each side, starting at 0.25.
        const QSizeF part(view.viewport()->width() / 2400.0, view.viewport()->height() / 1600.0);
        const QRectF expected(QPointF(0.5 - part.width() / 2, 0.5 - part.height() / 2), part);
        QVERIFY2(near(state.visible(), expected), qPrintable(QString("%1 %2 %3 %4 vs %5 %6").arg(state.visible().x()).arg(state.visible().y()).arg(state.visible().width()).arg(state.visible().height()).arg(expected.x()).arg(expected.width())));
    }

    void magnificationStaysBetweenFitAndFour() {
        Surface fixture;
        ZoomState& state = fixture.state;
        ZoomScrollView& view = fixture.view;
        const double fit = view.minimumMagnification();
        // 1200 / 2400 gives 0.5 at most; the lower bound leaves room for a frame or scroll bars.
        QVERIFY2(fit > 0.45 && fit <= 0.5, qPrintable(QString::number(fit)));
        // Far more notches than needed in both directions, so the values reached are the limits
        // themselves.
        ctrlWheel(view.viewport(), {100, 100}, 40);
        QCOMPARE(view.magnification(), 4.0);
        QCOMPARE(state.magnification(), 4.0);
        ctrlWheel(view.viewport(), {100, 100}, -80);
        QCOMPARE(view.magnification(), fit);
        QVERIFY(near(state.visible(), {0, 0, 1, 1}) || state.visible().width() > 0.99);
    }

    void minimumFollowsResizes() {
        Surface fixture;
        ZoomScrollView& view = fixture.view;
        const double before = view.minimumMagnification();
        view.resize(600, 400);
        // Lets pending layout and resize events run before the new minimum is read.
        QTest::qWait(10);
        QVERIFY(view.minimumMagnification() < before);
        ctrlWheel(view.viewport(), {10, 10}, -80);
        // Going below the old minimum shows that the wheel obeys the new one, about 600 / 2400 =
        // 0.25.
        QVERIFY(view.magnification() < before);
    }

    void samePictureKeepsPanAndZoomAnotherRecentres() {
        ZoomState state;
        ZoomScrollView view(state);
        view.resize(1200, 800);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const QImage first = picture(2400, 1600);
        view.setPicture(first, {0.5, 0.5});
        // Moves the magnification away from 1 first; otherwise keeping it and resetting it would
        // look alike.
        ctrlWheel(view.viewport(), {0, 0}, 3);
        const double zoomed = view.magnification();
        // The same image comes with another anchor, which must be ignored. The new image below
        // takes its anchor and opens at full size in the top left corner.
        view.setPicture(first, {0, 0});
        QCOMPARE(view.magnification(), zoomed);
        view.setPicture(picture(2400, 1600), {0, 0});
        QCOMPARE(view.magnification(), 1.0);
        QCOMPARE(state.visible().topLeft(), QPointF(0, 0));
    }

    void draggingPansAndDoubleClickPostsZoomOutOnce() {
        Surface fixture;
        ZoomScrollView& view = fixture.view;
        const QPointF before = view.bounds().topLeft();
        QWidget* surface = view.viewport();
        QTest::mousePress(surface, Qt::LeftButton, {}, {500, 400});
        // A move during a drag has no button as its cause but the left one among those held down.
        QMouseEvent drag(QEvent::MouseMove, QPointF(600, 400), surface->mapToGlobal(QPointF(600, 400)), Qt::NoButton,
                         Qt::LeftButton, {});
        QApplication::sendEvent(surface, &drag);
        QTest::mouseRelease(surface, Qt::LeftButton, {}, {600, 400});
        // At magnification 1, dragging 100 to the right moves the origin 100 to the left. It
        // starts near 600, so no edge cuts the move short.
        QCOMPARE(view.bounds().topLeft(), before - QPointF(100, 0));

        // Created after the drag so that only later posts count. The notice comes with the release
        // that ends the double click, not with the first click or the double click event itself.
        QSignalSpy zoomOut(&ZoomOutNotice::centre(), &ZoomOutNotice::posted);
        QTest::mousePress(surface, Qt::LeftButton, {}, {600, 400});
        QTest::mouseRelease(surface, Qt::LeftButton, {}, {600, 400});
        QCOMPARE(zoomOut.size(), 0);
        QTest::mouseDClick(surface, Qt::LeftButton, {}, {600, 400});
        QCOMPARE(zoomOut.size(), 0);
        QTest::mouseRelease(surface, Qt::LeftButton, {}, {600, 400});
        QCOMPARE(zoomOut.size(), 1);
    }

    void navigatorRequestIsServedThenCleared() {
        Surface fixture;
        ZoomState& state = fixture.state;
        state.setCentreRequest(QPointF(0, 0));
        QCOMPARE(state.visible().topLeft(), QPointF(0, 0));
        // The view moves at once but the request is still set; clearing it takes a turn of the
        // event loop, which QTRY_VERIFY keeps running while it waits.
        QVERIFY(state.centreRequest().has_value());
        QTRY_VERIFY(!state.centreRequest().has_value());
    }
};

QTEST_MAIN(ZoomViewTest)
#include "ZoomViewTest.moc"
