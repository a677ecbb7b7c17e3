/*
 * Runs a BrowserView on a fixture model and checks the link both ways: model changes show up in
 * the buttons, menus, pickers and sheets, and clicks, menu entries and keys change the model. The
 * tests reach the widgets through the view's accessors and mostly compare whole lists of texts.
 * QTRY macros are used where a change may arrive only after the event loop has run; the other
 * checks expect it at once. The key tests need a shown window, and one of them puts the view
 * inside a parent window to follow the keyboard focus.
 */
#include "SelvoApp/Views/BrowserView.h"

#include "LumivexStyle/SegmentedPicker.h"
#include "SelvoApp/Views/LoupeView.h"
#include "SelvoApp/Views/PreviewFeed.h"
#include "SelvoApp/Views/Sheet.h"
#include "SelvoApp/Views/ZoomScrollView.h"
#include "SelvoApp/Views/ZoomView.h"
#include "ViewFixture.h"

#include <QDialog>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using SelvoApp::BrowserView;
using SelvoApp::SelvoModel;
using SelvoKit::Rating;

namespace {

// Keeps the order, so one comparison catches a missing, extra or moved segment.
QStringList segmentTitles(const LumivexStyle::SegmentedPicker& picker) {
    QStringList titles;
    for (const auto& segment : picker.segments()) titles << segment.title;
    return titles;
}

// Separators are kept as a dash, so positions in this list match the indexes into actions() that
// the tests use.
QStringList menuTexts(const QMenu& menu) {
    QStringList texts;
    for (const QAction* action : menu.actions()) texts << (action->isSeparator() ? QString("—") : action->text());
    return texts;
}

// The member order matters: the feed is built from the fixture and the view from both, and
// destruction runs in reverse, so the view goes before what it refers to.
struct Browser {
    ViewFixture::Model fixture;
    SelvoApp::PreviewFeed feed{fixture.model.sharedPreviews(), fixture.viewTasks};
    BrowserView view{fixture.model, feed};
    SelvoModel& model = fixture.model;
};

// Delivers the key straight to the target, whatever has the focus, and returns once it has been
// processed, so the model can be checked on the next line. No release is sent; repeat marks the
// event as auto-repeat, as when a key is held down.
void press(QWidget* target, Qt::Key key, const QString& text, bool repeat = false) {
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text, repeat);
    QApplication::sendEvent(target, &event);
}

} // namespace

class BrowserViewTest : public QObject {
    Q_OBJECT
private slots:
    void toolbarTextsAndHelp() {
        Browser browser;
        QCOMPARE(browser.view.foldersButton()->text(), QString("Folders"));
        QCOMPARE(browser.view.foldersButton()->toolTip(), QString("Close this folder and open another"));
        QCOMPARE(segmentTitles(*browser.view.filterPicker()), (QStringList{"All", "Picks", "Unrated", "Rejects"}));
        QCOMPARE(browser.view.filterPicker()->toolTip(), QString("Which photos to show"));
        QCOMPARE(segmentTitles(*browser.view.viewPicker()), (QStringList{"Grid", "Single photo"}));
        QCOMPARE(browser.view.viewPicker()->toolTip(), QString("Grid or single photo (Return)"));
        QCOMPARE(browser.view.checksButton()->text(), QString("Checks"));
        // Only the beginning is fixed; the rest of the tooltip can change without failing here.
        QVERIFY(browser.view.handoffButton()->toolTip().startsWith("Write ratings for Lightroom"));
        QCOMPARE(menuTexts(*browser.view.starsMenu()),
                 (QStringList{"Any rating", "★ and up", "★★ and up", "★★★ and up", "★★★★ and up", "★★★★★ and up"}));
    }

    void starsMenuTitleFollowsTheMinimum() {
        Browser browser;
        QCOMPARE(browser.view.starsButton()->text(), QString("Any rating"));
        // An entry's position is its number of stars: index 2 is "★★ and up" and sets the minimum
        // to 2. The model changes at once, while the button's text is waited for.
        browser.view.starsMenu()->actions()[2]->trigger();
        QCOMPARE(browser.model.minimumStars(), 2);
        QTRY_COMPARE(browser.view.starsButton()->text(), QString("2★ and up"));
    }

    void checksMenuCountsAndEnableRules() {
        Browser browser;
        // Brings the entries up to date by hand, since the menu is never opened here. Without
        // photos all four counts are 0.
        browser.view.refreshChecksMenu();
        QCOMPARE(menuTexts(*browser.view.checksMenu()),
                 (QStringList{"Changes only photos you haven't picked or rejected · Ctrl+Z undoes",
                              "Reject Soft Photos (0)", "Reject Photos with Closed Eyes (0)",
                              "Pick the Best of Each Burst (0)", "Reject the Rest of Each Burst (0)", "—",
                              "Ask an AI…", "—", "Show Check Badges"}));
        const auto actions = browser.view.checksMenu()->actions();
        // Entry 0 is the explanation and entry 5 a separator, so 1 to 4 are the counted actions,
        // all off while there is nothing to act on. Asking an AI at 6 stays enabled even without
        // photos.
        for (int i = 1; i <= 4; ++i) QVERIFY(!actions[i]->isEnabled());
        QVERIFY(actions[6]->isEnabled());
        QCOMPARE(actions[6]->toolTip(), QString("Ask Claude, ChatGPT or Grok, with your own key, to choose photos"));
        QVERIFY(actions[8]->isCheckable());
        QCOMPARE(actions[8]->isChecked(), browser.model.showChecks());
        // Triggering a checkable action flips it. Expecting false afterwards means that badges
        // must be on in a new model.
        actions[8]->trigger();
        QCOMPARE(browser.model.showChecks(), false);
    }

    void emptyStateAndHandOffFollowTheShots() {
        Browser browser;
        // isVisible() is true only inside a shown window, so the empty state can't be tested
        // before this.
        browser.view.show();
        QVERIFY(browser.view.emptyState()->isVisible());
        QVERIFY(!browser.view.handoffButton()->isEnabled());
        QCOMPARE(browser.view.subtitle(), QString("0 of 0 photos"));
        browser.model.setShots(ViewFixture::shots(3));
        QTRY_VERIFY(browser.view.handoffButton()->isEnabled());
        QVERIFY(!browser.view.emptyState()->isVisible());
        browser.model.setSelection("s1");
        browser.model.reject();
        // The first number counts photos that pass the filters, the second counts all of them. No
        // photo has a star yet, so a minimum of 1 leaves 0 of 3.
        browser.model.setMinimumStars(1);
        QCOMPARE(browser.view.subtitle(), QString("0 of 3 photos"));
        // Lifted again because the rejected s1 has no stars and would otherwise stay hidden from
        // the rejects filter as well.
        browser.model.setMinimumStars(0);
        browser.model.setFilter(SelvoModel::Filter::rejects);
        QCOMPARE(browser.view.subtitle(), QString("1 of 3 photos"));
    }

    void aiPicksSegmentAppearsWithPicks() {
        Browser browser;
        browser.model.setShots(ViewFixture::shots(3));
        browser.model.setAIPicks({{"s2", "sharp"}});
        QTRY_COMPARE(segmentTitles(*browser.view.filterPicker()),
                     (QStringList{"All", "Picks", "Unrated", "Rejects", "AI Picks"}));
        browser.model.setFilter(SelvoModel::Filter::ai);
        // Emptying the picks while their filter is active removes the segment but not the filter:
        // the picker then has no current segment, and the model stays on ai.
        browser.model.setAIPicks({});
        QTRY_COMPARE(segmentTitles(*browser.view.filterPicker()), (QStringList{"All", "Picks", "Unrated", "Rejects"}));
        QCOMPARE(browser.view.filterPicker()->current(), std::nullopt);
        QCOMPARE(browser.model.filter(), SelvoModel::Filter::ai);
    }

    void pickersWriteTheModel() {
        Browser browser;
        browser.model.setShots(ViewFixture::shots(3));
        browser.model.setZoomed(true);
        // Emits the picker's signal in place of a click. The number it carries is the enum value,
        // so segment ids have to match Mode and Filter.
        emit browser.view.viewPicker()->chosen(int(SelvoModel::Mode::loupe));
        QCOMPARE(browser.model.mode(), SelvoModel::Mode::loupe);
        // Changing the mode with the picker keeps the zoom.
        QVERIFY(browser.model.zoomed());
        emit browser.view.filterPicker()->chosen(int(SelvoModel::Filter::picks));
        QCOMPARE(browser.model.filter(), SelvoModel::Filter::picks);
    }

    void sheetsOpenWithTheFlagAndEscapeSetsItBack() {
        Browser browser;
        browser.view.resize(1000, 700);
        browser.view.show();
        browser.model.setShots(ViewFixture::shots(3));
        browser.model.setShowHandoff(true);
        QDialog* sheet = browser.view.handoffSheet()->dialog();
        // The dialog exists only while its flag is set, so the pointer is checked before use and
        // dialog() is null again after closing. Don't use the old pointer beyond that point.
        QVERIFY(sheet);
        QTRY_VERIFY(sheet->isVisible());
        QCOMPARE(sheet->windowModality(), Qt::WindowModal);
        QTest::keyClick(sheet, Qt::Key_Escape);
        QTRY_VERIFY(!browser.model.showHandoff());
        QVERIFY(!browser.view.handoffSheet()->dialog());

        browser.model.setShowAskAI(true);
        QTRY_VERIFY(browser.view.askAISheet()->dialog());
        // Escape in a QDialog ends in reject() too, so this takes the same way out without a key
        // press.
        browser.view.askAISheet()->dialog()->reject();
        QTRY_VERIFY(!browser.model.showAskAI());
    }

    void keysReachTheModelButNotRepeatsNorWhileASheetIsOpen() {
        Browser browser;
        browser.view.resize(1000, 700);
        browser.view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&browser.view));
        // Keeps p from moving the selection off s2, whose rating is checked below.
        browser.model.setAutoAdvance(false);
        browser.model.setShots(ViewFixture::shots(5));
        browser.model.setSelection("s1");
        press(&browser.view, Qt::Key_Right, "");
        QCOMPARE(browser.model.selection(), std::optional<std::string>("s2"));
        // The repeated arrow must not move on to s3.
        press(&browser.view, Qt::Key_Right, "", true);
        QCOMPARE(browser.model.selection(), std::optional<std::string>("s2"));
        browser.model.setShowHandoff(true);
        QTRY_VERIFY(QApplication::activeModalWidget());
        // Sent directly to the view, so the view itself has to turn the key down while the sheet
        // is modal. The same press after closing does pick s2, which shows that the sheet was what
        // stopped it.
        press(&browser.view, Qt::Key_P, "p");
        QCOMPARE(browser.model.rating("s2"), Rating{});
        browser.model.setShowHandoff(false);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        press(&browser.view, Qt::Key_P, "p");
        QCOMPARE(browser.model.rating("s2").flag, Rating::Flag::pick);
    }

    // A click can give the zoom view the focus, and leaving zoom then removes that widget. Keys
    // typed afterwards must still find their way to the browser.
    void keysStillReachTheModelAfterAClickedZoomViewGoes() {
        ViewFixture::Model fixture;
        fixture.useRealShots(3, {1600, 1200});
        SelvoApp::PreviewFeed feed{fixture.model.sharedPreviews(), fixture.viewTasks};
        QWidget window; // the browser inside a main window, as in the application
        auto* layout = new QVBoxLayout(&window);
        // The window owns the view and is declared after the fixture and the feed, so it is
        // destroyed before them.
        auto* view = new BrowserView(fixture.model, feed, &window);
        layout->addWidget(view);
        window.resize(1100, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        SelvoModel& model = fixture.model;
        model.setAutoAdvance(false);
        model.setSelection("s1");
        model.setMode(SelvoModel::Mode::loupe);
        model.setZoomed(true);
        // The zoom view appears some time after the flag is set and its picture may come later
        // still; the first half of the condition guards against null until then.
        QTRY_VERIFY(view->loupe()->zoomView() && view->loupe()->zoomView()->showsPicture());
        QWidget* picture = view->loupe()->zoomView()->scrollView()->viewport();
        // Press, move and release on the viewport make up a short drag, the way a user pans the
        // picture.
        QTest::mousePress(picture, Qt::LeftButton, {}, picture->rect().center());
        QTest::mouseMove(picture, picture->rect().center() + QPoint(-40, -30));
        QTest::mouseRelease(picture, Qt::LeftButton, {}, picture->rect().center() + QPoint(-40, -30));
        // Keys go where Qt sends them: the focus widget, else the window.
        const auto type = [&](Qt::Key key, const QString& text) {
            // Looked up for each key, because the focus can change when the zoom view goes.
            press(QApplication::focusWidget() ? QApplication::focusWidget() : &window, key, text);
        };
        type(Qt::Key_Escape, "");
        QVERIFY(!model.zoomed());
        // Waits until the clicked widget is really gone; typing earlier would not test the case.
        // The picture pointer is no longer valid after this.
        QTRY_VERIFY(!view->loupe()->zoomView());
        type(Qt::Key_5, "5");
        QCOMPARE(model.rating("s1").stars, 5);
        type(Qt::Key_Right, "");
        QCOMPARE(model.selection(), std::optional<std::string>("s2"));
    }

    void gridReportsItsColumnsForTheArrowKeys() {
        Browser browser;
        browser.model.setShots(ViewFixture::shots(40));
        browser.view.resize(270 + 1 + 828 + 16, 700);
        browser.view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&browser.view));
        // Waits for the layout to settle. Either count will do, because the check below works from
        // the one reported.
        QTRY_VERIFY(browser.view.gridColumns() >= 3 && browser.view.gridColumns() <= 4);
        browser.model.setSelection("s1");
        press(&browser.view, Qt::Key_Down, "");
        // Down moves by one row of the actual grid: with 3 columns from s1 to s4, with 4 to s5.
        // This shows that the view passes its own column count on to the key handling.
        QCOMPARE(browser.model.selection(), std::optional<std::string>("s" + std::to_string(1 + browser.view.gridColumns())));
    }
};

QTEST_MAIN(BrowserViewTest)
#include "BrowserViewTest.moc"
