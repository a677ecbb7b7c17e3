/*
 * Checks the arithmetic behind the grid, the zoom surface, the navigator and upright preview
 * drawing, without showing a window. Most checks are tables: Qt Test runs the slot ending in
 * `_data` first, then calls its namesake once per row, which fetches the columns by name. The zoom
 * rows chain several functions, feeding the document size into the origin and the origin into the
 * visible part, so one wrong step shows in the last rectangle.
 */
#include "SelvoApp/Views/GridGeometry.h"
#include "SelvoApp/Views/Navigator.h"
#include "SelvoApp/Views/PreviewImage.h"
#include "SelvoApp/Views/ZoomGeometry.h"

#include <QPainter>
#include <QTest>

using namespace SelvoApp;

namespace {

// The tolerance is absolute, which lets the tables round: 46.667 stands for 46.666… It is the same
// for lengths in points and for fractions of a picture.
bool near(double a, double b) { return qAbs(a - b) < 0.01; }
bool near(const QRectF& a, const QRectF& b) {
    return near(a.x(), b.x()) && near(a.y(), b.y()) && near(a.width(), b.width()) && near(a.height(), b.height());
}
QString text(const QRectF& r) { return QString("(%1, %2, %3, %4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()); }

} // namespace

class ViewGeometryTest : public QObject {
    Q_OBJECT
private slots:
    void gridColumnsFitTheWidth_data() {
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("columns");
        // Four columns of at least 190, three gaps of 12 and two paddings of 16 need 760 + 36 + 32
        // = 828, so this width is the exact threshold and 818 falls back to three. Widths too
        // small for one column, even 0, still give one.
        QTest::newRow("828") << 828.0 << 4;
        QTest::newRow("818") << 818.0 << 3;
        QTest::newRow("150") << 150.0 << 1;
        QTest::newRow("0") << 0.0 << 1;
        QTest::newRow("2000") << 2000.0 << 9;
    }
    void gridColumnsFitTheWidth() {
        QFETCH(double, width);
        QFETCH(int, columns);
        QCOMPARE(GridGeometry::columns(width), columns);
        QCOMPARE(GridGeometry(width, 100, 200).columnCount(), columns);
    }

    void gridCellsAreCentredAndFoundAgain() {
        const GridGeometry grid(828, 10, 200);
        QVERIFY(grid.columnWidth() >= 190 && grid.columnWidth() <= 285);
        QCOMPARE(grid.cellRect(0).topLeft(), QPointF(16, 16));
        // With four columns, cell 4 opens the second row, one cell height and one gap below the
        // first. Ten cells make three rows, so the content is 32 + 600 + 24 = 656 high.
        QCOMPARE(grid.cellRect(4).top(), 16.0 + 200 + 12);
        QCOMPARE(grid.contentHeight(), 32.0 + 3 * 200 + 2 * 12);
        for (int i = 0; i < 10; ++i) QCOMPARE(grid.cellAt(grid.cellRect(i).center()), std::optional<int>(i));
        QCOMPARE(grid.cellAt(QPointF(10, 10)), std::nullopt);                                  // padding
        // Cell 9 is the second of the last row. One column further is a free place where index 10
        // would be, and it must not be reported as a cell.
        QCOMPARE(grid.cellAt(grid.cellRect(9).center() + QPointF(grid.columnWidth() + 12, 0)), std::nullopt); // past the end
        // Wide windows cap the columns at 285 and centre the block.
        const GridGeometry wide(400, 2, 200);
        QCOMPARE(wide.columnCount(), 1);
        QCOMPARE(wide.columnWidth(), 285.0);
        // The 368 left inside the padding exceed the cap by 83, half of which goes to the left: 16
        // + 41.5 = 57.5.
        QCOMPARE(wide.cellRect(0).left(), 16 + (400 - 32 - 285) / 2.0);
    }

    void gridFindsTheCellsOfABand() {
        const GridGeometry grid(828, 22, 200); // 4 columns, 6 rows
        // Ranges are half open and cover whole rows. Rows repeat every 212 from 16, so 0 to 300
        // touches rows 0 and 1, cells 0 to 7, and 700 to 710 lies in row 3, cells 12 to 15. A band
        // below the content gives an empty range at the count.
        QCOMPARE(grid.cellsIn(0, 300), std::make_pair(0, 8));
        QCOMPARE(grid.cellsIn(700, 10), std::make_pair(12, 16));
        QCOMPARE(grid.cellsIn(5000, 100), std::make_pair(22, 22));
        QCOMPARE(GridGeometry(828, 0, 200).cellsIn(0, 500), std::make_pair(0, 0));
    }

    void zoomOpensAtFullSizeOnItsAnchor_data() {
        QTest::addColumn<QSize>("pixels");
        QTest::addColumn<double>("scale");
        QTest::addColumn<QSizeF>("view");
        QTest::addColumn<QPointF>("anchor");
        QTest::addColumn<QSizeF>("document");
        QTest::addColumn<double>("minimum");
        QTest::addColumn<QRectF>("visible");
        // Document size is pixels divided by scale, 6000 / 2 = 3000. The view then shows 1200 /
        // 3000 = 0.4 of each side, which is also the fitting magnification, and centring on 0.5
        // starts the visible part at 0.5 - 0.2 = 0.3.
        QTest::newRow("centre") << QSize(6000, 4000) << 2.0 << QSizeF(1200, 800) << QPointF(0.5, 0.5)
                                << QSizeF(3000, 2000) << 0.4 << QRectF(0.3, 0.3, 0.4, 0.4);
        QTest::newRow("top left") << QSize(6000, 4000) << 2.0 << QSizeF(1200, 800) << QPointF(0, 0)
                                  << QSizeF(3000, 2000) << 0.4 << QRectF(0, 0, 0.4, 0.4);
        // Anchors outside the picture are held at its edges: 1.4 ends at 1 - 0.4 = 0.6 and -3 ends
        // at 0.
        QTest::newRow("past the edge") << QSize(6000, 4000) << 2.0 << QSizeF(1200, 800) << QPointF(1.4, -3)
                                       << QSizeF(3000, 2000) << 0.4 << QRectF(0.6, 0, 0.4, 0.4);
        // Fitting would take a magnification above 5, but the minimum stops at 1, and the visible
        // part is clipped to the whole picture.
        QTest::newRow("small picture") << QSize(400, 300) << 2.0 << QSizeF(1200, 800) << QPointF(0.5, 0.5)
                                       << QSizeF(200, 150) << 1.0 << QRectF(0, 0, 1, 1);
        QTest::newRow("panorama") << QSize(100000, 100) << 1.0 << QSizeF(1200, 800) << QPointF(0.5, 0.5)
                                  << QSizeF(100000, 100) << 0.02 << QRectF(0.494, 0, 0.012, 1);
    }
    void zoomOpensAtFullSizeOnItsAnchor() {
        QFETCH(QSize, pixels);
        QFETCH(double, scale);
        QFETCH(QSizeF, view);
        QFETCH(QPointF, anchor);
        QFETCH(QSizeF, document);
        QFETCH(double, minimum);
        QFETCH(QRectF, visible);
        const QSizeF doc = ZoomGeometry::documentSize(pixels, scale);
        QCOMPARE(doc, document);
        QVERIFY(near(ZoomGeometry::minimumMagnification(view, doc), minimum));
        const QPointF origin = ZoomGeometry::centredOrigin(anchor, view, doc);
        const QRectF shown = ZoomGeometry::visibleUnit(QRectF(origin, view), doc);
        QVERIFY2(near(shown, visible), qPrintable(text(shown)));
    }

    void smallPictureSitsCentredWithNegativeOrigin() {
        const QPointF origin = ZoomGeometry::centredOrigin({0.9, 0.1}, {1200, 800}, {200, 150});
        // A picture smaller than the view ignores the anchor. The origin is half the difference,
        // (200 - 1200) / 2 = -500 and (150 - 800) / 2 = -325.
        QCOMPARE(origin, QPointF(-500, -325));
    }

    void dragMovesTheOriginAgainstThePointer() {
        const QRectF bounds(1000, 500, 600, 400); // magnification 2 in a 1200 × 800 view
        // The drag is in view points and the origin in document points, so at magnification 2 a
        // drag of 100 moves the origin by 50. The third case would reach 1000 - 2500 = -1500 and
        // stops at the picture's edge, 0.
        QCOMPARE(ZoomGeometry::panned(bounds, {100, 0}, 2.0, {3000, 2000}), QPointF(950, 500));
        QCOMPARE(ZoomGeometry::panned(bounds, {0, -80}, 2.0, {3000, 2000}), QPointF(1000, 540));
        QCOMPARE(ZoomGeometry::panned(bounds, {5000, 0}, 2.0, {3000, 2000}), QPointF(0, 500));
    }

    void navigatorMapsTheVisiblePart_data() {
        QTest::addColumn<QSizeF>("display");
        QTest::addColumn<QRectF>("visible");
        QTest::addColumn<QRectF>("fitted");
        QTest::addColumn<QRectF>("marked");
        // Fitting 6000 × 4000 into 180 × 130 gives 180 × 120 with a bar of 5 above and below. The
        // mark is scaled inside that rectangle: 0.3 × 180 = 54 and 5 + 0.3 × 120 = 41.
        QTest::newRow("landscape") << QSizeF(6000, 4000) << QRectF(0.3, 0.3, 0.4, 0.4) << QRectF(0, 5, 180, 120)
                                   << QRectF(54, 41, 72, 48);
        QTest::newRow("portrait") << QSizeF(4000, 6000) << QRectF(0, 0, 1, 1)
                                  << QRectF(46.667, 0, 86.667, 130) << QRectF(46.667, 0, 86.667, 130);
        // The true mark would be 1.8 × 1.2, so it grows to 8 × 8 about its own centre: 90.9 - 4 =
        // 86.9 and 65.6 - 4 = 61.6.
        QTest::newRow("tiny part") << QSizeF(6000, 4000) << QRectF(0.5, 0.5, 0.01, 0.01) << QRectF(0, 5, 180, 120)
                                   << QRectF(86.9, 61.6, 8, 8);
        QTest::newRow("no size") << QSizeF(0, 0) << QRectF(0, 0, 1, 1) << QRectF(0, 0, 180, 130)
                                 << QRectF(0, 0, 180, 130);
    }
    void navigatorMapsTheVisiblePart() {
        QFETCH(QSizeF, display);
        QFETCH(QRectF, visible);
        QFETCH(QRectF, fitted);
        QFETCH(QRectF, marked);
        const QRectF f = Navigator::fittedRect(display, Navigator::area);
        QVERIFY2(near(f, fitted), qPrintable(text(f)));
        const QRectF m = Navigator::visibleRect(f, visible);
        QVERIFY2(near(m, marked), qPrintable(text(m)));
    }

    void navigatorRequestsArePointsOfThePicture() {
        const QRectF f = Navigator::fittedRect({6000, 4000}, Navigator::area);
        QCOMPARE(Navigator::request(f.center(), f), QPointF(0.5, 0.5));
        QVERIFY(Navigator::request({1, 2}, f).y() < 0); // in the bar above the picture: not clamped
    }

    void navigatorLabelKeepsOffTheVisiblePart_data() {
        QTest::addColumn<QRectF>("marked");
        QTest::addColumn<QPointF>("corner");
        const QSizeF label(36, 15);
        QTest::newRow("middle") << QRectF(80, 60, 30, 20) << QPointF(10, 10);
        // The label prefers the top left corner, 10 in from the box, and moves to the top right
        // when the mark overlaps it. A mark along the whole top sends it to the bottom right, and
        // one that leaves no corner free brings it back to the top left.
        QTest::newRow("top leading") << QRectF(6, 11, 30, 20) << QPointF(192 - 10 - label.width(), 10);
        QTest::newRow("along the top") << QRectF(6, 11, 180, 20)
                                       << QPointF(192 - 10 - label.width(), 142 - 10 - label.height());
        QTest::newRow("whole picture") << QRectF(6, 11, 180, 120) << QPointF(10, 10);
    }
    void navigatorLabelKeepsOffTheVisiblePart() {
        QFETCH(QRectF, marked);
        QFETCH(QPointF, corner);
        const QRectF box(0, 0, 192, 142);
        QCOMPARE(Navigator::labelRect({36, 15}, box, marked), QRectF(corner, QSizeF(36, 15)));
    }

    void navigatorPercentRounds_data() {
        QTest::addColumn<double>("magnification");
        QTest::addColumn<QString>("label");
        QTest::newRow("1") << 1.0 << "100%";
        QTest::newRow("0.4") << 0.4 << "40%";
        QTest::newRow("third") << 1.0 / 3 << "33%";
        // 12.5 rounds up, which tells rounding from cutting off the fraction.
        QTest::newRow("0.125") << 0.125 << "13%";
        QTest::newRow("4") << 4.0 << "400%";
    }
    void navigatorPercentRounds() {
        QFETCH(double, magnification);
        QFETCH(QString, label);
        QCOMPARE(Navigator::percentLabel(magnification), label);
    }

    void previewsAreDrawnUpright_data() {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QSize>("drawn");
        QTest::addColumn<QPoint>("redAt"); // where the stored top-left pixel lands
        // Orientations 5 to 8 swap width and height. The drawn size and the corner of the red
        // pixel together differ for each of the eight values, so no two of them can be mistaken
        // for each other.
        QTest::newRow("1") << 1 << QSize(4, 2) << QPoint(0, 0);
        QTest::newRow("2") << 2 << QSize(4, 2) << QPoint(3, 0);
        QTest::newRow("3") << 3 << QSize(4, 2) << QPoint(3, 1);
        QTest::newRow("4") << 4 << QSize(4, 2) << QPoint(0, 1);
        QTest::newRow("5") << 5 << QSize(2, 4) << QPoint(0, 0);
        QTest::newRow("6") << 6 << QSize(2, 4) << QPoint(1, 0);
        QTest::newRow("7") << 7 << QSize(2, 4) << QPoint(1, 3);
        QTest::newRow("8") << 8 << QSize(2, 4) << QPoint(0, 3);
        QTest::newRow("0 draws as stored") << 0 << QSize(4, 2) << QPoint(0, 0);
        QTest::newRow("9 draws as stored") << 9 << QSize(4, 2) << QPoint(0, 0);
    }
    void previewsAreDrawnUpright() {
        QFETCH(int, orientation);
        QFETCH(QSize, drawn);
        QFETCH(QPoint, redAt);
        QImage stored(4, 2, QImage::Format_RGBA8888_Premultiplied);
        stored.fill(Qt::blue);
        stored.setPixelColor(0, 0, Qt::red);
        QCOMPARE(PreviewImage::displaySize(stored.size(), orientation), QSizeF(drawn));
        QImage canvas(drawn, QImage::Format_RGBA8888_Premultiplied);
        canvas.fill(Qt::black);
        QPainter painter(&canvas);
        PreviewImage::draw(painter, QRectF(QPointF(), QSizeF(drawn)), stored, orientation);
        painter.end();
        // Comparing both ways at each pixel demands red at the expected place and nowhere else, so
        // a smeared or repeated pixel fails too.
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                QCOMPARE(canvas.pixelColor(x, y) == QColor(Qt::red), QPoint(x, y) == redAt);
    }

    void engineBitmapIsWrappedWithoutCopy() {
        auto image = std::make_shared<SelvoKit::Image>(3, 2);
        std::fill(image->pixels(), image->pixels() + image->byteSize(), std::uint8_t(200));
        const SelvoKit::SharedImage shared = image;
        QImage wrapped = PreviewImage::wrap(shared);
        // constBits() does not detach, so equal pointers prove that the QImage reads the engine's
        // own memory.
        QCOMPARE(wrapped.constBits(), shared->pixels());
        QCOMPARE(wrapped.size(), QSize(3, 2));
        QCOMPARE(shared.use_count(), 3); // ours, `image` and the one the QImage holds
        // Dropping the QImage must release its share, or each wrapped preview would keep its
        // bitmap alive.
        wrapped = QImage();
        QCOMPARE(shared.use_count(), 2);
    }
};

QTEST_MAIN(ViewGeometryTest)
#include "ViewGeometryTest.moc"
