/*
 * Sends single key presses to BrowserKeys::handle on a live SelvoModel and checks what it returns
 * and what it leaves in the mode, zoom, selection and rating. A table drives the main test: its
 * data function passes QTest only an index, and the test uses that index to fetch the case. The
 * model is prepared in one fixed order, so a row states only its key, its starting mode and zoom,
 * and the outcome. The other tests cover what that fixed start can't reach: the grid's bottom
 * edge, auto-advance and an empty selection.
 */
#include "SelvoApp/Views/BrowserKeys.h"

#include "ViewFixture.h"

#include <QTest>

using SelvoApp::SelvoModel;
using SelvoApp::BrowserKeys::KeyPress;
using SelvoKit::Rating;
using Mode = SelvoModel::Mode;
using Flag = Rating::Flag;
using Label = Rating::Label;

namespace {

// Rows fill this struct by position, so a field added or moved here has to be added or moved in
// every row too.
struct Case {
    const char* name;
    int key;
    // The text the key typed, kept apart from the key code: "several characters" has key 0 and
    // "px", and is expected to go unhandled.
    const char* characters;
    Qt::KeyboardModifiers modifiers;
    Mode mode;
    bool zoomed;
    // expected
    bool handled;
    Mode modeAfter;
    bool zoomedAfter;
    const char* selectionAfter;
    // Read from s3 even when the selection has moved on, so the arrow rows also show that moving
    // leaves the old photo's rating alone.
    Rating ratingOfS3;
};

// Both the rating each case starts with and the expected one where the key must not touch it. It
// stands before the table because the table copies it during start-up, in order of definition.
const Rating rejected{0, Flag::reject, Label::none};
constexpr auto none = Qt::NoModifier;
constexpr auto ctrl = Qt::ControlModifier;
constexpr auto shift = Qt::ShiftModifier;

// Every case starts on s3 of s1 … s12, rejected, auto-advance off, 5 grid columns.
const Case cases[] = {
    {"right", Qt::Key_Right, "", none, Mode::grid, false, true, Mode::grid, false, "s4", rejected},
    {"left", Qt::Key_Left, "", none, Mode::grid, false, true, Mode::grid, false, "s2", rejected},
    {"shift right", Qt::Key_Right, "", shift, Mode::grid, false, true, Mode::grid, false, "s4", rejected},
    {"down in grid", Qt::Key_Down, "", none, Mode::grid, false, true, Mode::grid, false, "s8", rejected},
    {"up in grid stops at first", Qt::Key_Up, "", none, Mode::grid, false, true, Mode::grid, false, "s1", rejected},
    {"down in single photo", Qt::Key_Down, "", none, Mode::loupe, false, true, Mode::loupe, false, "s4", rejected},
    {"arrow leaves zoom", Qt::Key_Right, "", none, Mode::loupe, true, true, Mode::loupe, false, "s4", rejected},
    {"return in grid", Qt::Key_Return, "\r", none, Mode::grid, true, true, Mode::loupe, false, "s3", rejected},
    {"return in single photo", Qt::Key_Return, "\r", none, Mode::loupe, true, true, Mode::grid, false, "s3", rejected},
    {"escape zoomed", Qt::Key_Escape, "\x1b", none, Mode::loupe, true, true, Mode::loupe, false, "s3", rejected},
    {"escape single photo", Qt::Key_Escape, "\x1b", none, Mode::loupe, false, true, Mode::grid, false, "s3", rejected},
    {"escape grid", Qt::Key_Escape, "\x1b", none, Mode::grid, false, true, Mode::grid, false, "s3", rejected},
    {"space in grid", Qt::Key_Space, " ", none, Mode::grid, false, true, Mode::loupe, false, "s3", rejected},
    {"space in single photo", Qt::Key_Space, " ", none, Mode::loupe, false, true, Mode::loupe, true, "s3", rejected},
    {"space again", Qt::Key_Space, " ", none, Mode::loupe, true, true, Mode::loupe, false, "s3", rejected},
    {"z in grid", Qt::Key_Z, "z", none, Mode::grid, false, true, Mode::grid, false, "s3", rejected},
    {"z in single photo", Qt::Key_Z, "z", none, Mode::loupe, false, true, Mode::loupe, true, "s3", rejected},
    {"g keeps zoom", Qt::Key_G, "g", none, Mode::loupe, true, true, Mode::grid, true, "s3", rejected},
    {"e keeps zoom", Qt::Key_E, "E", shift, Mode::grid, true, true, Mode::loupe, true, "s3", rejected},
    {"5 lifts the reject", Qt::Key_5, "5", none, Mode::grid, false, true, Mode::grid, false, "s3", {5, Flag::none, Label::none}},
    {"0 keeps the reject", Qt::Key_0, "0", none, Mode::grid, false, true, Mode::grid, false, "s3", rejected},
    {"6 red", Qt::Key_6, "6", none, Mode::grid, false, true, Mode::grid, false, "s3", {0, Flag::reject, Label::red}},
    {"9 blue", Qt::Key_9, "9", none, Mode::loupe, false, true, Mode::loupe, false, "s3", {0, Flag::reject, Label::blue}},
    {"p picks a reject", Qt::Key_P, "p", none, Mode::grid, false, true, Mode::grid, false, "s3", {0, Flag::pick, Label::none}},
    {"shift P", Qt::Key_P, "P", shift, Mode::grid, false, true, Mode::grid, false, "s3", {0, Flag::pick, Label::none}},
    {"x unrejects", Qt::Key_X, "x", none, Mode::grid, false, true, Mode::grid, false, "s3", {}},
    {"u unflags", Qt::Key_U, "u", none, Mode::grid, false, true, Mode::grid, false, "s3", {}},
    {"ctrl p", Qt::Key_P, "\x10", ctrl, Mode::grid, false, false, Mode::grid, false, "s3", rejected},
    {"ctrl 1", Qt::Key_1, "1", ctrl, Mode::grid, false, false, Mode::grid, false, "s3", rejected},
    {"ctrl return", Qt::Key_Return, "\r", ctrl, Mode::grid, false, false, Mode::grid, false, "s3", rejected},
    {"ctrl 7", Qt::Key_7, "7", ctrl, Mode::grid, false, false, Mode::grid, false, "s3", rejected},
    {"q", Qt::Key_Q, "q", none, Mode::grid, false, false, Mode::grid, false, "s3", rejected},
    {"several characters", 0, "px", none, Mode::grid, false, false, Mode::grid, false, "s3", rejected},
    {"no characters", Qt::Key_Shift, "", shift, Mode::grid, false, false, Mode::grid, false, "s3", rejected},
};

} // namespace

class BrowserKeysTest : public QObject {
    Q_OBJECT
private slots:
    // QTest finds this by name: it must be the test's name plus "_data". The row name is what a
    // failure prints.
    void eachKeyChangesTheModel_data() {
        QTest::addColumn<int>("index");
        for (int i = 0; i < int(std::size(cases)); ++i) QTest::newRow(cases[i].name) << i;
    }

    void eachKeyChangesTheModel() {
        QFETCH(int, index);
        const Case& c = cases[index];
        // A new model for each row, so no row depends on the ones before it.
        ViewFixture::Model fixture;
        SelvoModel& model = fixture.model;
        // Off before anything is rated, so that rating keys leave the selection on s3, as their
        // rows expect.
        model.setAutoAdvance(false);
        model.setShots(ViewFixture::shots(12));
        model.setSelection("s3");
        // Acts on the selection, so s3 has to be selected first.
        model.reject();
        // The mode goes first and the zoom second, so the row's zoom value holds whatever a mode
        // change does to it. Grid with zoom on is a valid start: "return in grid" uses it.
        model.setMode(c.mode);
        model.setZoomed(c.zoomed);
        // Deliberately off centre, so the last check below can tell a reset anchor from an
        // untouched one.
        model.setZoomAnchor({0.1, 0.9});

        // With 5 columns, down goes from s3 to s8, and up would land before the first photo, so it
        // stops at s1.
        const bool handled = SelvoApp::BrowserKeys::handle(model, {c.key, c.characters, c.modifiers}, 5);

        // Rows that expect false still run the checks below, which then prove that an unhandled
        // key changed nothing.
        QCOMPARE(handled, c.handled);
        QCOMPARE(model.mode(), c.modeAfter);
        QCOMPARE(model.zoomed(), c.zoomedAfter);
        QCOMPARE(model.selection(), std::optional<std::string>(c.selectionAfter));
        QCOMPARE(model.rating("s3"), c.ratingOfS3);
        // Only for rows where the key turns zoom on, such as "z in single photo": the anchor must
        // move from (0.1, 0.9) to the middle. Rows that were already zoomed are left out.
        if (c.zoomedAfter && !c.zoomed) QCOMPARE(model.zoomAnchor(), QPointF(0.5, 0.5));
    }

    // From s10 a full row down would be s15, past the end, so the selection stops at s12. The key
    // still counts as handled.
    void downStopsAtTheLastVisiblePhoto() {
        ViewFixture::Model fixture;
        fixture.model.setShots(ViewFixture::shots(12));
        fixture.model.setSelection("s10");
        QVERIFY(SelvoApp::BrowserKeys::handle(fixture.model, {Qt::Key_Down, "", Qt::NoModifier}, 5));
        QCOMPARE(fixture.model.selection(), std::optional<std::string>("s12"));
    }

    // Stars advance and colour labels don't: 5 moves the selection from s1 to s2, then 6 labels s2
    // and stays there.
    void ratingKeysAdvanceWhenAutoAdvanceIsOn() {
        ViewFixture::Model fixture;
        fixture.model.setAutoAdvance(true);
        fixture.model.setShots(ViewFixture::shots(4));
        fixture.model.setSelection("s1");
        SelvoApp::BrowserKeys::handle(fixture.model, {Qt::Key_5, "5", Qt::NoModifier}, 5);
        QCOMPARE(fixture.model.selection(), std::optional<std::string>("s2"));
        SelvoApp::BrowserKeys::handle(fixture.model, {Qt::Key_6, "6", Qt::NoModifier}, 5);
        QCOMPARE(fixture.model.selection(), std::optional<std::string>("s2"));
    }

    // One key of each kind: star, pick, x, u and label. They are handled although there is nothing
    // to rate, and must not leave an empty step on the undo stack.
    void ratingKeysWithoutSelectionAreHandledAndChangeNothing() {
        ViewFixture::Model fixture;
        fixture.model.setShots(ViewFixture::shots(3));
        // Cleared after the shots are set, so the test doesn't depend on whether setting them
        // selects one.
        fixture.model.setSelection(std::nullopt);
        // The key code is 0, so the typed character alone has to identify the command.
        for (const char* typed : {"1", "p", "x", "u", "8"})
            QVERIFY(SelvoApp::BrowserKeys::handle(fixture.model, {0, typed, Qt::NoModifier}, 5));
        QVERIFY(fixture.model.undoStack().empty());
        QVERIFY(fixture.model.ratings().empty());
    }
};

// Defines main(), so this test is a program of its own. The include below is needed because a
// Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(BrowserKeysTest)
#include "BrowserKeysTest.moc"
