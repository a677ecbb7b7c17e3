/*
 * Draws the photo grid, the filmstrip and the badges for real and checks them by reading pixels
 * from the result. A small fixture joins a model, a preview feed and a grid; the tests change the
 * model and expect the grid to follow by itself. Colours are compared by distance with a
 * tolerance, because JPEG coding and smooth edges shift them a little. Two tests count the decodes
 * the feed starts, to show that a failed picture isn't retried in a loop and that cells scrolled
 * away cost no decode.
 */
#include "SelvoApp/Views/GridView.h"

#include "LumivexStyle/Brand.h"
#include "SelvoApp/Views/CheckBadges.h"
#include "SelvoApp/Views/Filmstrip.h"
#include "SelvoApp/Views/PreviewFeed.h"
#include "SelvoApp/Views/RatingBadges.h"
#include "SelvoApp/Views/NamedColours.h"
#include "ViewFixture.h"

#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <fstream>

using SelvoApp::GridView;
using SelvoApp::SelvoModel;
using SelvoKit::Rating;
using ViewFixture::distance;

namespace {

// The longest wait for decodes on real threads: it only runs out when something is broken.
constexpr int patience = 60'000; // ms

// Members are declared in order of dependence: the feed uses the fixture's previews and tasks, and
// the view uses the feed. C++ destroys them in reverse, so the view goes before what it refers to.
struct Grid {
    ViewFixture::Model fixture;
    SelvoApp::PreviewFeed feed{fixture.model.sharedPreviews(), fixture.viewTasks};
    std::unique_ptr<GridView> view;
    SelvoModel& model = fixture.model;

    explicit Grid(int shots, int width = 860, int height = 640) {
        fixture.useRealShots(shots);
        view = std::make_unique<GridView>(model, feed);
        view->resize(width, height);
    }

    // Shows the grid and waits until each cell that lies wholly inside the viewport has its
    // thumbnail in the cache, then draws the viewport into an image. Cells cut off by an edge
    // aren't waited for. A null image means that the window didn't appear or the time ran out, so
    // callers check isNull() before they read pixels.
    QImage waitForPictures() {
        view->show();
        if (!QTest::qWaitForWindowExposed(view.get())) return {};
        const bool all = QTest::qWaitFor(
            [&] {
                for (int i = 0; i < view->cellCount(); ++i) {
                    const auto& shot = view->shotInCell(i);
                    const auto cell = view->cellRect(shot.id);
                    if (cell && view->viewport()->rect().contains(*cell) &&
                        !feed.cached(shot, SelvoApp::PreviewFeed::thumbnailPixels))
                        return false;
                }
                return true;
            },
            patience);
        if (!all) return {};
        return view->viewport()->grab().toImage();
    }

    // The picture starts 8 pixels below the top of the cell and is 150 high, so its middle is 8 +
    // 75 = 83 down. The id must belong to a shot in the grid, since cellRect() gives nothing for a
    // hidden one.
    QColor pictureCentre(const QImage& image, const std::string& id) const {
        const QRect cell = *view->cellRect(id);
        return image.pixelColor(cell.left() + cell.width() / 2, cell.top() + 8 + 75);
    }
};

} // namespace

class GridViewTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { LumivexStyle::Brand::setAccent(QColor(120, 60, 220)); }

    void columnsAreReportedWhenShownAndOnResize() {
        Grid grid(8, 828 + 20);
        QSignalSpy columns(grid.view.get(), &GridView::columnsChanged);
        grid.view->show();
        QVERIFY(QTest::qWaitForWindowExposed(grid.view.get()));
        QVERIFY(!columns.isEmpty());
        const int width = grid.view->viewport()->width();
        // A column takes 202 pixels after 20 are set aside, and there is at least one: a viewport
        // of 848 gives 828 / 202 = 4, one of 400 gives 1. The viewport's width is used, not the
        // view's, because a scroll bar may take part of it.
        QCOMPARE(columns.last().first().toInt(), std::max(1, (width - 20) / 202));
        grid.view->resize(400, 640);
        QTRY_COMPARE(columns.last().first().toInt(), 1);
        const int before = int(columns.size());
        grid.view->resize(410, 640);
        QTRY_VERIFY(columns.size() > before); // the same count is written again
    }

    void rejectedPicturesAreFadedAndSelectionIsRinged() {
        Grid grid(3);
        // reject() acts on the selected shot, so s2 is selected first. The selection then goes to
        // s1, which puts the ring and the fading on different cells.
        grid.model.setSelection("s2");
        grid.model.reject();
        grid.model.setSelection("s1");
        const QImage picture = grid.waitForPictures();
        QVERIFY(!picture.isNull());
        const QColor plain = grid.pictureCentre(picture, "s1");  // red photo
        const QColor faded = grid.pictureCentre(picture, "s2");  // green photo at 35 %
        QVERIFY2(distance(plain, QColor(200, 40, 40)) < 40, qPrintable(plain.name()));
        // The faded photo must be far from its full green but still greener than red, so a grey
        // placeholder or the red photo beside it would not pass.
        QVERIFY2(distance(faded, QColor(40, 160, 60)) > 120, qPrintable(faded.name()));
        QVERIFY(faded.green() > faded.red());
        const QRect selected = *grid.view->cellRect("s1");
        const QRect other = *grid.view->cellRect("s3");
        // One pixel below the cell's top edge is on the ring but above the picture, which starts 8
        // pixels down.
        const QColor ring = picture.pixelColor(selected.left() + selected.width() / 2, selected.top() + 1);
        const QColor noRing = picture.pixelColor(other.left() + other.width() / 2, other.top() + 1);
        QVERIFY2(distance(ring, LumivexStyle::Brand::accent()) < 60, qPrintable(ring.name()));
        QVERIFY(distance(noRing, LumivexStyle::Brand::accent()) > 150);
    }

    void clicksSelectAndDoubleClickOpensTheSinglePhoto() {
        Grid grid(6);
        grid.view->show();
        QVERIFY(QTest::qWaitForWindowExposed(grid.view.get()));
        const QRect cell = *grid.view->cellRect("s4");
        QTest::mouseClick(grid.view->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(grid.model.selection(), std::optional<std::string>("s4"));
        QCOMPARE(grid.model.mode(), SelvoModel::Mode::grid);
        const QRect fifth = *grid.view->cellRect("s5");
        QTest::mouseDClick(grid.view->viewport(), Qt::LeftButton, {}, fifth.center());
        QCOMPARE(grid.model.selection(), std::optional<std::string>("s5"));
        QCOMPARE(grid.model.mode(), SelvoModel::Mode::loupe);
    }

    void selectionBelowTheViewIsScrolledIntoView() {
        Grid grid(60, 860, 400);
        grid.view->show();
        QVERIFY(QTest::qWaitForWindowExposed(grid.view.get()));
        grid.model.setSelection("s58");
        QTRY_VERIFY(grid.view->viewport()->rect().contains(*grid.view->cellRect("s58")));
        // Coming back shows the selection at once.
        grid.view->hide();
        // Scrolled away while hidden, so show() itself must bring the selection back; the check
        // after it doesn't wait for later events.
        grid.view->verticalScrollBar()->setValue(0);
        grid.view->show();
        QVERIFY(grid.view->viewport()->rect().contains(*grid.view->cellRect("s58")));
    }

    void aResizeKeepsTheSelectedCellInView() {
        Grid grid(150, 860, 500);
        grid.view->show();
        QVERIFY(QTest::qWaitForWindowExposed(grid.view.get()));
        grid.model.setSelection("s75");
        QTRY_VERIFY(grid.view->viewport()->rect().contains(*grid.view->cellRect("s75")));
        // Each width changes the number of columns and so moves s75 to another row. Widths of
        // 1500, 2300 and 860 give 7, 11 and 4 columns, which puts its index 74 in rows 10, 6 and
        // 18 counted from zero. The old scroll position is therefore no use after a resize.
        for (const QSize size : {QSize(1500, 500), QSize(430, 500), QSize(2300, 1300), QSize(860, 300)}) {
            grid.view->resize(size);
            QCoreApplication::processEvents();
            const QRect cell = *grid.view->cellRect("s75");
            QVERIFY2(grid.view->viewport()->rect().contains(cell),
                     qPrintable(QString("%1×%2: cell at %3").arg(size.width()).arg(size.height()).arg(cell.top())));
        }
    }

    void aRatingThatHidesAShotTakesItsCellAwayAndUndoBringsItBack() {
        Grid grid(8); // two rows of four
        grid.model.setFilter(SelvoModel::Filter::unrated);
        grid.model.setSelection("s3");
        QVERIFY(!grid.waitForPictures().isNull());
        const QRect third = *grid.view->cellRect("s3");
        const QRect fourth = *grid.view->cellRect("s4");
        const QRect last = *grid.view->cellRect("s8");

        // Each cell in view shows its own shot, and only the selected one is ringed.
        const auto showsTheVisibleShots = [&](const QImage& shown, const char* step) {
            const auto visible = grid.model.visibleShots();
            QCOMPARE(grid.view->cellCount(), int(visible.size()));
            for (int i = 0; i < grid.view->cellCount(); ++i) {
                const auto& id = grid.view->shotInCell(i).id;
                QCOMPARE(id, visible[size_t(i)].id);
                const QColor picture = grid.pictureCentre(shown, id);
                // The number in the id picks the expected colour: s4 gives realShotColour(4). A
                // cell that kept the picture of the shot before it fails here.
                const QColor expected = ViewFixture::realShotColour(std::stoi(id.substr(1)));
                QVERIFY2(distance(picture, expected) < 40, qPrintable(QString("%1: %2 shows %3").arg(step, id.c_str(), picture.name())));
                const QRect cell = *grid.view->cellRect(id);
                const QColor top = shown.pixelColor(cell.left() + cell.width() / 2, cell.top() + 1);
                const bool ringed = distance(top, LumivexStyle::Brand::accent()) < 60;
                QVERIFY2(ringed == (grid.model.selection() == id), qPrintable(QString("%1: %2").arg(step, id.c_str())));
            }
        };

        grid.model.setStars(2); // hides s3; the selection moves to s4, which takes its place
        QCOMPARE(grid.model.selection(), std::optional<std::string>("s4"));
        QCOMPARE(grid.view->cellRect("s3"), std::nullopt);
        QCOMPARE(grid.view->cellRect("s4"), std::optional(third));
        const QImage hidden = grid.waitForPictures();
        QVERIFY(!hidden.isNull());
        showsTheVisibleShots(hidden, "hidden");
        // A failed QCOMPARE inside the lambda returns from the lambda alone, so the test has to
        // stop itself here.
        if (QTest::currentTestFailed()) return;
        // The place the last cell left is empty.
        const QColor emptied = hidden.pixelColor(last.center());
        // s8 has moved up to the seventh place. Its colour still showing in the eighth would mean
        // that the old cell was not cleared.
        QVERIFY2(distance(emptied, ViewFixture::realShotColour(8)) > 150, qPrintable(emptied.name()));

        grid.model.undo(); // s3 comes back; the selection stays on s4
        QCOMPARE(grid.model.selection(), std::optional<std::string>("s4"));
        QCOMPARE(grid.view->cellRect("s3"), std::optional(third));
        QCOMPARE(grid.view->cellRect("s4"), std::optional(fourth));
        const QImage undone = grid.waitForPictures();
        QVERIFY(!undone.isNull());
        showsTheVisibleShots(undone, "undone");
    }

    void aPictureThatCannotBeMadeShowsSoAndIsAskedForAgainOnlyWhenShownAnew() {
        for (const bool filmstrip : {false, true}) {
            for (const char* content : {"", "\x13\x37 random bytes \xff\xd8 that are not a photo"}) {
                Grid grid(3);
                // s2 is overwritten before the view is shown, so its first decode already meets
                // the bad file: empty in one round, bytes that are no picture in the other.
                std::ofstream(grid.model.shots()[1].files.front(), std::ios::trunc | std::ios::binary) << content;
                // Declared after grid so that it is destroyed first, while the model and the feed
                // it uses still exist. In the grid case it takes over grid.view, which is null
                // from then on.
                std::unique_ptr<QAbstractScrollArea> view;
                if (filmstrip) view = std::make_unique<SelvoApp::Filmstrip>(grid.model, grid.feed);
                else view = std::move(grid.view);
                QSignalSpy answers(&grid.feed, &SelvoApp::PreviewFeed::ready);
                view->resize(860, 640);
                view->show();
                QVERIFY(QTest::qWaitForWindowExposed(view.get()));
                // An answer also comes for the picture that failed, so three shots give three.
                QTRY_COMPARE_WITH_TIMEOUT(answers.count(), 3, patience);
                QTest::qWait(300); // time for a decode asked again by mistake
                QCOMPARE(grid.feed.decodesStarted(), 3);
                if (!filmstrip) QTRY_VERIFY(!static_cast<GridView*>(view.get())->waitingForPictures()); // no spinner

                // The placeholder carries the "can't be read" symbol.
                QRect cell = filmstrip ? *static_cast<SelvoApp::Filmstrip*>(view.get())->cellRect("s2")
                                       : *static_cast<GridView*>(view.get())->cellRect("s2");
                // Narrowed from the whole grid cell to its picture: 8 pixels in from the sides and
                // the top, 150 high. The filmstrip's cell is used as it is.
                if (!filmstrip) cell = QRect(cell.left() + 8, cell.top() + 8, cell.width() - 16, 150);
                const QImage shown = view->viewport()->grab().toImage();
                const QColor fill = shown.pixelColor(cell.left() + 3, cell.top() + 3);
                // Counts the pixels in a 21 by 21 square at the centre that differ clearly from
                // the background, which is sampled near the corner. More than 10 of the 441 means
                // that a symbol is drawn there; a plain placeholder would give 0.
                int marked = 0;
                for (int y = cell.center().y() - 10; y <= cell.center().y() + 10; ++y)
                    for (int x = cell.center().x() - 10; x <= cell.center().x() + 10; ++x)
                        marked += distance(shown.pixelColor(x, y), fill) > 60;
                QVERIFY2(marked > 10, qPrintable(QString::number(marked)));

                view->hide();
                view->show(); // shown again: asked once more
                // The two good pictures are still in the cache, so showing the view again adds one
                // decode, for s2: 3 + 1 = 4.
                QTRY_COMPARE_WITH_TIMEOUT(answers.count(), 4, patience);
                QTest::qWait(300);
                QCOMPARE(grid.feed.decodesStarted(), 4);
            }
        }
    }

    void decodesOfCellsNoLongerShownAreDroppedBeforeTheyBegin() {
        for (const bool filmstrip : {false, true}) {
            ViewFixture::Model fixture;
            fixture.useRealShots(60);
            // Holds the decodes until runAll(), so the view can be scrolled or hidden between
            // asking for a picture and decoding it.
            const auto decodes = std::make_shared<ModelSupport::SteppedTaskRunner>();
            SelvoApp::PreviewFeed feed(fixture.model.sharedPreviews(), decodes);
            std::unique_ptr<QAbstractScrollArea> view;
            if (filmstrip) view = std::make_unique<SelvoApp::Filmstrip>(fixture.model, feed);
            else view = std::make_unique<GridView>(fixture.model, feed);
            QScrollBar* bar = filmstrip ? view->horizontalScrollBar() : view->verticalScrollBar();
            view->resize(860, 400);
            view->show();
            QVERIFY(QTest::qWaitForWindowExposed(view.get()));
            // repaint() paints before it returns, so the requests for the cells in view can be
            // counted right after it.
            view->viewport()->repaint();
            const std::size_t firstScreen = decodes->waitingTasks();
            QVERIFY(firstScreen > 0);

            bar->setValue(bar->maximum()); // scrolled to the end before any decode began
            view->viewport()->repaint();
            // Requests for the first screen are still in the queue, so they are subtracted. With
            // 12 waiting before the scroll and 20 after it, 8 belong to the last screen. When all
            // 20 run, just those 8 may start a decode; the others end without one.
            const int lastScreen = int(decodes->waitingTasks() - firstScreen);
            QVERIFY(lastScreen > 0);
            decodes->runAll();
            QCOMPARE(feed.decodesStarted(), lastScreen);
            const auto& shots = fixture.model.shots();
            QVERIFY(feed.cached(shots.back(), SelvoApp::PreviewFeed::thumbnailPixels));
            QVERIFY(!feed.cached(shots.front(), SelvoApp::PreviewFeed::thumbnailPixels));

            bar->setValue(0);
            view->viewport()->repaint();
            QVERIFY(decodes->waitingTasks() > 0);
            // Hiding must drop requests as scrolling does: the queued tasks run, but the number of
            // decodes stays where it was.
            view->hide(); // the mode switched before the decodes began
            decodes->runAll();
            QCOMPARE(feed.decodesStarted(), lastScreen);
        }
    }

    void ratingBadgesDrawInOrder() {
        const Rating rating{3, Rating::Flag::pick, Rating::Label::green};
        const QSize size = SelvoApp::RatingBadges::measure(rating);
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        SelvoApp::RatingBadges::paint(painter, {0, 0}, rating);
        painter.end();
        // Flag first (green), stars (yellow), label dot last (green).
        const auto hasColourIn = [&](int from, int to, const QColor& colour) {
            for (int x = from; x < to; ++x)
                for (int y = 0; y < size.height(); ++y)
                    if (image.pixelColor(x, y).alpha() > 200 && distance(image.pixelColor(x, y), colour) < 60) return true;
            return false;
        };
        // The flag and the dot are both green, so position tells them apart: the flag is looked
        // for in the first 13 columns, the dot in the last 9 and the stars in between.
        QVERIFY(hasColourIn(0, 13, SelvoApp::NamedColours::green()));
        QVERIFY(hasColourIn(17, size.width() - 13, SelvoApp::NamedColours::yellow()));
        QVERIFY(hasColourIn(size.width() - 9, size.width(), SelvoApp::NamedColours::green()));
        QCOMPARE(SelvoApp::RatingBadges::measure({}), QSize(0, 0));
        QVERIFY(SelvoApp::RatingBadges::measure({0, Rating::Flag::reject, Rating::Label::none}).width() <
                SelvoApp::RatingBadges::measure({0, Rating::Flag::reject, Rating::Label::purple}).width());
    }

    void checkBadgesShowOnlySetFlags() {
        using Flags = SelvoApp::CheckBadges::Flags;
        QCOMPARE(SelvoApp::CheckBadges::measure(Flags{}), QSize(0, 0));
        const QSize one = SelvoApp::CheckBadges::measure(Flags{false, true, false});
        const QSize two = SelvoApp::CheckBadges::measure(Flags{true, false, true});
        QVERIFY(one.width() > 0 && two.width() > one.width());
        QImage image(two, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        SelvoApp::CheckBadges::paint(painter, {0, 0}, Flags{true, false, true});
        painter.end();
        // "Best" (yellow) comes before "Soft" (orange).
        int firstYellow = -1, firstOrange = -1;
        // The scan goes column by column from the left, so the first match is the leftmost column
        // of each colour. A colour that isn't found stays at -1 and fails the check below.
        for (int x = 0; x < two.width(); ++x)
            for (int y = 0; y < two.height(); ++y) {
                const QColor c = image.pixelColor(x, y);
                if (firstYellow < 0 && distance(c, SelvoApp::NamedColours::yellow()) < 50) firstYellow = x;
                if (firstOrange < 0 && distance(c, SelvoApp::NamedColours::orange()) < 50) firstOrange = x;
            }
        QVERIFY(firstYellow >= 0 && firstOrange > firstYellow);
        // Black at 65 % leaves 255 * 0.35, about 89, in each channel. The drop of about 166 adds
        // up to 498 over three channels, above the limit of 450.
        QVERIFY(distance(image.pixelColor(two.width() / 2, 1), QColor(Qt::white)) > 450); // black at 65 % over white
    }
};

QTEST_MAIN(GridViewTest)
#include "GridViewTest.moc"
