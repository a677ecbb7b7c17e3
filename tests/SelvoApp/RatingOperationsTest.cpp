/*
 * Exercises the selection, rating, filter, undo and status rules of SelvoModel through its public
 * methods, with fake services in place of real ones. Many tests are tables: a row gives a starting
 * state and an operation, and a loop runs it against a new model, so one row cannot disturb the
 * next. The exception is the derived views test, which carries one model through a chain of
 * changes and compares it with a newly built model after each step. Where a signal is delivered
 * late, the test runs the Qt event loop by hand before it counts.
 */
#include "SelvoApp/SelvoModel.h"

#include "ModelSupport/FakeServices.h"
#include "ModelSupport/ShotIDs.h"
#include "support/TempDir.h"

#include <QSignalSpy>
#include <QTest>

using ModelSupport::idsOf;
using SelvoApp::SelvoModel;
using SelvoKit::Rating;
using SelvoKit::Shot;
using Filter = SelvoModel::Filter;
using Flag = Rating::Flag;
using Label = Rating::Label;

namespace {

// Builds one shot per id with a single path made from it, so "a" gets /shoot/a.jpg. The tests
// treat these paths as files that do not exist, which the prefetch test depends on.
SelvoApp::Shots shotsNamed(std::initializer_list<const char*> ids) {
    SelvoApp::Shots shots;
    for (const char* id : ids) shots.emplace_back(id, std::vector<std::filesystem::path>{std::string("/shoot/") + id + ".jpg"});
    return shots;
}

// A model with shots a … e and no folder, as the model is used without any user interface.
struct Fixture {
    // The order of these members matters: the fakes are built from the path of the directory and
    // the model from the services of the fakes. Destruction runs the other way, so the model goes
    // first while the things it was built from still exist.
    TestSupport::TempDir catalogs;
    ModelSupport::FakeServices fakes{catalogs.path()};
    SelvoModel model{fakes.services};

    Fixture() { model.setShots(shotsNamed({"a", "b", "c", "d", "e"})); }
};

} // namespace

// Qt Test calls each private slot as a separate test. Those that need a model build one
// themselves, so the slots can run alone or in another order.
class RatingOperationsTest : public QObject {
    Q_OBJECT

private slots:
    // Covers how filter and minimum stars combine: a shot has to pass both. With picks and a
    // minimum of 3, a pick with 2 stars is hidden, and with a minimum of 0 an unflagged shot with
    // 5 stars is hidden too.
    void visibleShotsFollowFilterAndMinimumStars() {
        // Two rules are easy to miss. Under "all" a reject shows at minimum 0 but is hidden at
        // minimum 2 even with 5 stars, while the rejects filter shows a reject with 4 stars at
        // minimum 4. For the unrated filter a label does not count as a rating, but a star or a
        // flag does.
        const struct {
            Filter filter;
            int minimumStars;
            Rating rating;
            bool visible;
        } cases[] = {
            {Filter::all, 0, {}, true},
            {Filter::all, 0, {0, Flag::reject, Label::none}, true},
            {Filter::all, 2, {5, Flag::reject, Label::none}, false},
            {Filter::all, 2, {2, Flag::none, Label::none}, true},
            {Filter::all, 2, {1, Flag::pick, Label::none}, false},
            {Filter::picks, 0, {0, Flag::pick, Label::none}, true},
            {Filter::picks, 3, {3, Flag::pick, Label::none}, true},
            {Filter::picks, 3, {2, Flag::pick, Label::none}, false},
            {Filter::picks, 0, {5, Flag::none, Label::none}, false},
            {Filter::unrated, 0, {0, Flag::none, Label::green}, true},
            {Filter::unrated, 0, {1, Flag::none, Label::none}, false},
            {Filter::unrated, 0, {0, Flag::reject, Label::none}, false},
            {Filter::unrated, 1, {}, false},
            {Filter::rejects, 0, {0, Flag::reject, Label::none}, true},
            {Filter::rejects, 4, {4, Flag::reject, Label::none}, true},
            {Filter::rejects, 0, {0, Flag::pick, Label::none}, false},
            {Filter::ai, 0, {}, true}, // "a" is among the AI picks below
            {Filter::ai, 1, {}, false},
        };
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            const auto& c = cases[i];
            Fixture fixture;
            // Shot "a" is an AI pick in every row, so rows with another filter also show that this
            // alone does not make it visible: picks with an unflagged "a" stays false.
            fixture.model.setAIPicks({{"a", "sharp"}});
            // An empty rating is left out instead of stored, since a shot without an entry is how
            // the model represents an unrated one.
            if (!c.rating.isEmpty()) fixture.model.setRatings({{"a", c.rating}});
            fixture.model.setFilter(c.filter);
            fixture.model.setMinimumStars(c.minimumStars);
            const auto visible = idsOf(fixture.model.visibleShots());
            const bool shown = std::find(visible.begin(), visible.end(), "a") != visible.end();
            // The rows have no names, so the message is the index of the row that failed.
            QVERIFY2(shown == c.visible, std::to_string(i).c_str());
            QCOMPARE(fixture.model.visibleCount(), visible.size());
        }
    }

    // Without picks the AI filter does not fall back to showing the whole folder, and with nothing
    // visible there is nothing left to select.
    void theAIFilterShowsNothingWithoutPicks() {
        Fixture fixture;
        fixture.model.setFilter(Filter::ai);
        QVERIFY(fixture.model.visibleShots().empty());
        QCOMPARE(fixture.model.selection(), std::nullopt);
    }

    // Runs each operation on shot "b" and checks the rating, the undo entry and the selection.
    // Stars above 0 clear a reject but keep a pick, 0 stars leave the flag alone, and setting a
    // label or flag that is already there removes it. The inspector rows go through update with
    // false and differ: 4 stars on a reject keep the reject, and the selection stays.
    void ratingOperationsChangeTheSelectedShot() {
        using Operation = std::function<void(SelvoModel&)>;
        const Rating rejectedGreen{0, Flag::reject, Label::green};
        const Rating pickedThree{3, Flag::pick, Label::none};
        const struct {
            const char* name;
            Operation operation;
            Rating before;
            Rating after;
            // Whether the selection moves on when auto-advance is on. Stars, pick and reject do so
            // even when they remove a flag; labels, unflag and the inspector rows do not.
            bool advances;
        } cases[] = {
            {"3 on a green reject", [](SelvoModel& m) { m.setStars(3); }, rejectedGreen, {3, Flag::none, Label::green}, true},
            {"0 on a reject", [](SelvoModel& m) { m.setStars(0); }, {2, Flag::reject, Label::none}, {0, Flag::reject, Label::none}, true},
            {"5 on a pick", [](SelvoModel& m) { m.setStars(5); }, pickedThree, {5, Flag::pick, Label::none}, true},
            {"red on none", [](SelvoModel& m) { m.setLabel(Label::red); }, {}, {0, Flag::none, Label::red}, false},
            {"red on red", [](SelvoModel& m) { m.setLabel(Label::red); }, {1, Flag::none, Label::red}, {1, Flag::none, Label::none}, false},
            {"blue on red", [](SelvoModel& m) { m.setLabel(Label::blue); }, {0, Flag::none, Label::red}, {0, Flag::none, Label::blue}, false},
            {"unflag a pick", [](SelvoModel& m) { m.unflag(); }, pickedThree, {3, Flag::none, Label::none}, false},
            {"unflag nothing", [](SelvoModel& m) { m.unflag(); }, {}, {}, false},
            {"pick", [](SelvoModel& m) { m.pick(); }, {}, {0, Flag::pick, Label::none}, true},
            {"pick a pick", [](SelvoModel& m) { m.pick(); }, pickedThree, {3, Flag::none, Label::none}, true},
            {"pick a reject", [](SelvoModel& m) { m.pick(); }, rejectedGreen, {0, Flag::pick, Label::green}, true},
            {"reject a pick", [](SelvoModel& m) { m.reject(); }, pickedThree, {3, Flag::reject, Label::none}, true},
            {"reject a reject", [](SelvoModel& m) { m.reject(); }, rejectedGreen, {0, Flag::none, Label::green}, true},
            {"inspector pick", [](SelvoModel& m) { m.update(SelvoApp::RatingChanges::togglePick(), false); }, {}, {0, Flag::pick, Label::none}, false},
            {"inspector reject", [](SelvoModel& m) { m.update(SelvoApp::RatingChanges::toggleReject(), false); }, {}, {0, Flag::reject, Label::none}, false},
            {"inspector star 3 on 3", [](SelvoModel& m) { m.update(SelvoApp::RatingChanges::toggleStars(3), false); }, {3, Flag::reject, Label::none}, {0, Flag::reject, Label::none}, false},
            {"inspector star 4 on a reject", [](SelvoModel& m) { m.update(SelvoApp::RatingChanges::toggleStars(4), false); }, rejectedGreen, {4, Flag::reject, Label::green}, false},
        };
        for (const auto& c : cases) {
            // Both settings run for each row, so an operation that should stay put is also tested
            // with auto-advance on.
            for (const bool autoAdvance : {true, false}) {
                const std::string name = std::string(c.name) + (autoAdvance ? ", auto-advance" : "");
                Fixture fixture;
                auto& model = fixture.model;
                model.setAutoAdvance(autoAdvance);
                // Loading ratings this way adds no undo entry, which is why the stack is expected
                // to hold exactly one after the operation.
                if (!c.before.isEmpty()) model.setRatings({{"b", c.before}});
                model.setSelection("b");
                c.operation(model);
                QVERIFY2(model.rating("b") == c.after, name.c_str());
                // A rating that becomes empty must leave the map, not stay behind as an empty
                // entry. Picking a shot whose only mark is a pick is such a case.
                QVERIFY2(model.ratings().contains("b") == !c.after.isEmpty(), name.c_str());
                // One entry is expected even for "unflag nothing", where the rating is the same
                // before and after.
                QVERIFY2(model.undoStack().size() == 1, name.c_str());
                // The entry holds the rating from before the change, keyed by shot. For a first
                // pick that is {"b", {}}, so undoing it removes the rating again.
                QVERIFY2(model.undoStack().back() == SelvoApp::SelvoModel::UndoEntry({{"b", c.before}}), name.c_str());
                QVERIFY2(model.selection() == std::string(c.advances && autoAdvance ? "c" : "b"), name.c_str());
            }
        }
    }

    // With no selection, or with an id that is not among the shots, rating commands must do
    // nothing at all: no rating stored under "gone" and no undo entry that would later appear to
    // do nothing.
    void ratingOperationsNeedASelectedShotThatExists() {
        for (const SelvoApp::OptionalShotID& selection : {SelvoApp::OptionalShotID(), SelvoApp::OptionalShotID("gone")}) {
            Fixture fixture;
            fixture.model.setSelection(selection);
            fixture.model.pick();
            fixture.model.setStars(3);
            QVERIFY(fixture.model.undoStack().empty());
            QVERIFY(fixture.model.ratings().empty());
        }
    }

    void undoRestoresWhatEachCommandChanged() {
        Fixture fixture;
        auto& model = fixture.model;
        // With auto-advance on, the second pick would land on "b" instead of toggling "a" back.
        model.setAutoAdvance(false);
        model.setSelection("a");
        model.pick();
        model.pick();
        QCOMPARE(model.undoStack().size(), std::size_t(2));
        // The second pick removed the flag, so the map is empty while both steps can still be
        // undone. The first undo brings the pick back, the second removes it.
        QVERIFY(model.ratings().empty());
        model.undo();
        QCOMPARE(model.rating("a"), (Rating{0, Flag::pick, Label::none}));
        // Another shot is selected before the undo to show that the entry decides which shot
        // changes, not the selection.
        model.setSelection("c");
        model.undo();
        QVERIFY(model.ratings().empty());
        QCOMPARE(model.selection(), std::optional<std::string>("c")); // undo leaves the selection alone
        model.undo();                                                  // an empty stack does nothing
        QVERIFY(model.undoStack().empty());
    }

    // The rated shot drops out of the unrated filter at once, so the next one has to be found from
    // its old place. Rating "c" leaves a, b, d, e visible, and the selection goes to "d" without
    // skipping it.
    void autoAdvanceFromAShotTheFilterNowHides() {
        const struct {
            const char* selected;
            std::function<void(SelvoModel&)> operation;
            const char* next;
        } cases[] = {
            {"c", [](SelvoModel& m) { m.setStars(2); }, "d"},
            {"a", [](SelvoModel& m) { m.pick(); }, "b"},
            {"e", [](SelvoModel& m) { m.reject(); }, "d"}, // nothing after it: the last visible shot
        };
        for (const auto& c : cases) {
            Fixture fixture;
            // Auto-advance is not set here: the test relies on it being on when no value is
            // stored, as defaultsOfTheModel checks.
            fixture.model.setFilter(Filter::unrated);
            fixture.model.setSelection(c.selected);
            c.operation(fixture.model);
            QCOMPARE(fixture.model.selection(), std::optional<std::string>(c.next));
        }
    }

    void movingClampsClearsZoomAndPrefetches() {
        Fixture fixture;
        auto& model = fixture.model;
        model.setSelection("e");
        model.setZoomed(true);
        // There is no shot after "e", so the selection stays, but the move still clears the zoom
        // and still prefetches around the position.
        model.move(1);
        QCOMPARE(model.selection(), std::optional<std::string>("e"));
        QVERIFY(!model.zoomed());
        QCOMPARE(fixture.fakes.tasks->waitingPrefetches(), std::size_t(1)); // only position 3 (e − 1) exists

        model.setRatings({{"a", {1, Flag::none, Label::none}}});
        model.setFilter(Filter::unrated); // keeps e
        model.setSelection("a");          // not visible now
        // "a" has a star, so b, c, d, e are visible and the selection has no position among them.
        // The move back ends on "b", the first visible shot; the move by 2 then goes from position
        // 0 to position 2, which is "d".
        model.move(-1);
        QCOMPARE(model.selection(), std::optional<std::string>("b"));
        model.move(2);
        QCOMPARE(model.selection(), std::optional<std::string>("d"));
    }

    // A preview that has been requested is not requested again until that request has ended. If it
    // ended without a preview, a later move asks again, so a failed attempt does not block the
    // shot for good.
    void prefetchAsksOnceForEachMissingPreview() {
        Fixture fixture;
        auto& model = fixture.model;
        model.setShots(shotsNamed({"a", "b"}));
        model.setSelection("b");
        model.move(-1); // around 0 of 2: only position 1
        QCOMPARE(fixture.fakes.tasks->waitingPrefetches(), std::size_t(1));
        // Moving by 0 keeps the selection but runs the prefetch again, which makes it a way to
        // repeat the request.
        model.move(0); // the same preview is still on its way
        QCOMPARE(fixture.fakes.tasks->waitingPrefetches(), std::size_t(1));
        fixture.fakes.tasks->runPrefetches(); // the files do not exist: no preview is made
        model.move(0);
        QCOMPARE(fixture.fakes.tasks->waitingPrefetches(), std::size_t(1));
    }

    // After a filter change a selected shot that is still visible stays selected, one that is
    // hidden gives way to the first visible shot, and if nothing is visible the selection is
    // cleared.
    void filterChangesKeepTheSelectionVisible() {
        Fixture fixture;
        auto& model = fixture.model;
        model.setRatings({{"c", {0, Flag::pick, Label::none}}, {"d", {0, Flag::pick, Label::none}}});
        model.setSelection("d");
        model.setFilter(Filter::picks);
        QCOMPARE(model.selection(), std::optional<std::string>("d"));
        // Selecting a shot directly is not checked against the filter, so "a" becomes the
        // selection although it is no pick.
        model.setSelection("a");
        model.setFilter(Filter::picks); // the same value still runs the check
        QCOMPARE(model.selection(), std::optional<std::string>("c"));
        // Both picks have 0 stars, so a minimum of 1 hides them and leaves no shot to select.
        model.setMinimumStars(1);
        QCOMPARE(model.selection(), std::nullopt);
    }

    void bulkCommandsChangeOnlyUnflaggedShotsAsOneUndo() {
        Fixture fixture;
        auto& model = fixture.model;
        // "c" belongs to no burst and "b" is already a pick, which leaves a, d and e. Burst 2 has
        // no pick, yet both of its shots count as the rest.
        model.setBursts({{"a", 1}, {"b", 1}, {"d", 2}, {"e", 2}});
        model.setRatings({{"b", {2, Flag::pick, Label::none}}});
        QCOMPARE(model.count(model.restOfBursts()), std::size_t(3));
        model.rejectRestOfBursts();
        QCOMPARE(model.undoStack().size(), std::size_t(1));
        // The three rejects share one entry, so the single undo below takes them back together and
        // leaves the rating of "b".
        QCOMPARE(model.undoStack().back().size(), std::size_t(3));
        QCOMPARE(model.rating("b"), (Rating{2, Flag::pick, Label::none}));
        for (const char* id : {"a", "d", "e"}) QCOMPARE(model.rating(id).flag, Flag::reject);
        model.rejectRestOfBursts(); // all flagged now: no entry
        QCOMPARE(model.undoStack().size(), std::size_t(1));
        model.undo();
        QCOMPARE(model.ratings().size(), std::size_t(1));

        // The first reason for a repeated id wins, and an id that is not among the shots is kept.
        // The count then gives 2 for "a" and "zz", because "b" has a flag; the bulk pick flags
        // "zz" as well.
        model.setAIPicks({{"a", "r1"}, {"zz", "r2"}, {"a", "r3"}});
        QCOMPARE(model.aiPicks(), (SelvoApp::AIPicks{{"a", "r1"}, {"zz", "r2"}}));
        QCOMPARE(model.count({"a", "zz", "b"}), std::size_t(2));
        model.pickAIPicks();
        QCOMPARE(model.rating("zz").flag, Flag::pick);
        model.setAIPicks({});
        QVERIFY(model.aiPicks().empty());
    }

    // Groups are sorted by burst number and the shots inside them by their order in the folder,
    // whatever the order of the input: "e" is given before "c" but comes after it. "d" has no
    // burst and appears in no group.
    void burstGroupsFollowShotOrderAndNumber() {
        Fixture fixture;
        fixture.model.setBursts({{"e", 1}, {"b", 2}, {"a", 2}, {"c", 1}});
        const std::vector<std::vector<std::string>> expected{{"c", "e"}, {"a", "b"}};
        QCOMPARE(fixture.model.burstGroups(), expected);
    }

    void statusLine() {
        Fixture fixture;
        auto& model = fixture.model;
        QCOMPARE(model.stepStatus(), std::string("Open a folder of photos or a card. Selvo only reads them; ratings "
                                                 "are kept separately until you hand off."));
        QCOMPARE(model.step(), 0);
        model.open(fixture.catalogs / "missing");
        QCOMPARE(model.step(), 1);
        // The text depends on the list being empty after a folder was opened. Later calls check
        // the singular for 1 photo and the plural for 12; nothing here runs the queued tasks, so 0
        // are done.
        model.setShots({});
        QCOMPARE(model.stepStatus(), std::string("Looking for photos…"));
        model.setShots(shotsNamed({"a"}));
        QCOMPARE(model.stepStatus(), std::string("Reading 1 photo… 0 done. You can start picking now."));
        model.setShots(shotsNamed({"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l"}));
        QCOMPARE(model.stepStatus(), std::string("Reading 12 photos… 0 done. You can start picking now."));
    }

    // Only a stored bool counts. A missing value, the text "NO" and the number 0 all give the
    // default, true, so 0 is not read as false.
    void defaultsOfTheModel() {
        const struct {
            std::optional<SelvoApp::DefaultsValue> stored;
            bool expected;
        } cases[] = {{std::nullopt, true}, {false, false}, {true, true}, {"NO", true}, {0, true}};
        for (const auto& c : cases) {
            // Fixture would build its model before a value could be stored, so the parts are put
            // together by hand in the order that is needed.
            TestSupport::TempDir catalogs;
            ModelSupport::FakeServices fakes(catalogs.path());
            if (c.stored) {
                fakes.services.defaults->set("AutoAdvance", *c.stored);
                fakes.services.defaults->set("ShowChecks", *c.stored);
            }
            SelvoModel model(fakes.services);
            QCOMPARE(model.autoAdvance(), c.expected);
            QCOMPARE(model.showChecks(), c.expected);
        }
        TestSupport::TempDir catalogs;
        ModelSupport::FakeServices fakes(catalogs.path());
        SelvoModel model(fakes.services);
        model.setAutoAdvance(false);
        model.setShowChecks(false);
        // The setters must write real bools, since a value of another type would be read back as
        // true.
        QCOMPARE(fakes.services.defaults->object("AutoAdvance"), std::optional<SelvoApp::DefaultsValue>(false));
        QCOMPARE(fakes.services.defaults->object("ShowChecks"), std::optional<SelvoApp::DefaultsValue>(false));
    }

    // Checks both directions of the conversion and that the order of allFilters matches the list
    // here. Matching is exact, so "all" and "AI picks" are refused for their letter case.
    void filterRawValues() {
        const char* raws[] = {"All", "Picks", "Unrated", "Rejects", "AI Picks"};
        for (std::size_t i = 0; i < std::size(raws); ++i) {
            QCOMPARE(SelvoApp::toRaw(SelvoModel::allFilters[i]), std::string_view(raws[i]));
            QCOMPARE(SelvoApp::fromRaw<Filter>(raws[i]), std::optional<Filter>(SelvoModel::allFilters[i]));
        }
        QCOMPARE(SelvoApp::fromRaw<Filter>("all"), std::nullopt);
        QCOMPARE(SelvoApp::fromRaw<Filter>("AI picks"), std::nullopt);
    }

    void screenPixels() {
        // The first argument times the second would be 5120, so the result shows an upper limit of
        // 3840. Further down, 1512.5 × 1.5 = 2268.75 gives 2268: the fraction is cut off, not
        // rounded.
        QCOMPARE(SelvoModel::screenPixels(2560, 2), 3840);
        QCOMPARE(SelvoModel::screenPixels(2560, 1), 2560);
        QCOMPARE(SelvoModel::screenPixels(1512.5, 1.5), 2268);
        QCOMPARE(SelvoModel::screenPixels(), 2560); // no screen without a GUI application
    }

    void fieldsSignalTheirChangesAndOnceTheWholeModel() {
        Fixture fixture;
        auto& model = fixture.model;
        // Delivers what building the fixture left pending, which would otherwise be counted by the
        // spy on the whole model.
        QCoreApplication::processEvents();
        QSignalSpy mode(&model, &SelvoModel::modeChanged);
        QSignalSpy whole(&model, &SelvoModel::changed);
        model.setMode(SelvoModel::Mode::loupe);
        model.setMode(SelvoModel::Mode::loupe);
        model.setZoomed(true);
        // The second call sets the same mode and must stay silent. The signal for the field
        // arrives at once, while the one for the whole model waits for the event loop and then
        // covers the mode and the zoom together.
        QCOMPARE(mode.count(), 1);
        QCOMPARE(whole.count(), 0);
        QCoreApplication::processEvents();
        QCOMPARE(whole.count(), 1);
    }

    // The visible shots, the counts and the selected shot follow every change as a model given the same state
    // afresh reads them.
    void derivedViewsFollowEveryChange() {
        using Step = std::function<void(SelvoModel&)>;
        // The steps build on each other, so their order is part of the test. For example, the undo
        // takes back the red label from the step before, which auto-advance had put on "d" after
        // "c" got its stars.
        const struct {
            const char* change;
            Step apply;
        } steps[] = {
            {"ratings", [](SelvoModel& m) { m.setRatings({{"b", {0, Flag::pick, Label::none}}, {"zz", {3, Flag::reject, Label::none}}}); }},
            {"filter", [](SelvoModel& m) { m.setFilter(Filter::unrated); }},
            {"a star that hides the shot", [](SelvoModel& m) { m.setSelection("c"); m.setStars(2); }},
            {"a label that hides nothing", [](SelvoModel& m) { m.setLabel(Label::red); }},
            {"undo", [](SelvoModel& m) { m.undo(); }},
            {"shots in another order", [](SelvoModel& m) { m.setShots(shotsNamed({"e", "c", "x", "a", "b"})); }},
            {"a pick in all", [](SelvoModel& m) { m.setFilter(Filter::all); m.setSelection("x"); m.pick(); }},
            {"AI picks", [](SelvoModel& m) { m.setFilter(Filter::ai); m.setAIPicks({{"x", "sharp"}, {"a", "smile"}}); }},
            {"a bulk pick", [](SelvoModel& m) { m.pickAIPicks(); }},
            {"minimum stars", [](SelvoModel& m) { m.setFilter(Filter::all); m.setMinimumStars(2); }},
            {"a reject hidden by the stars", [](SelvoModel& m) { m.setMinimumStars(0); m.setSelection("e"); m.setStars(4); m.setMinimumStars(2); m.setSelection("e"); m.reject(); }},
            {"fewer shots", [](SelvoModel& m) { m.setShots(shotsNamed({"e", "b"})); }},
        };
        Fixture fixture;
        auto& model = fixture.model;
        model.setAutoAdvance(true);
        for (const auto& step : steps) {
            step.apply(model);
            // The new model has only the final state and no history, so a difference means that
            // the long-lived model kept a stale result after that step.
            SelvoModel fresh(fixture.fakes.services);
            fresh.setShots(model.shots());
            fresh.setRatings(model.ratings());
            std::vector<SelvoModel::ShotReason> picks;
            for (const auto& [id, reason] : model.aiPicks()) picks.push_back({id, reason});
            fresh.setAIPicks(picks);
            fresh.setFilter(model.filter());
            fresh.setMinimumStars(model.minimumStars());
            // The selection comes last because setting the filter or the minimum stars can move
            // it.
            fresh.setSelection(model.selection());
            QVERIFY2(idsOf(model.visibleShots()) == idsOf(fresh.visibleShots()), step.change);
            QVERIFY2(model.visibleCount() == fresh.visibleCount(), step.change);
            QVERIFY2(model.counts() == fresh.counts(), step.change);
            QVERIFY2(model.selectedShot() == fresh.selectedShot(), step.change);
        }
        QCOMPARE(model.counts(), (SelvoModel::Counts{2, 1, 1, 1})); // b picked, e rejected with 4 stars; not zz
    }

    // The signal may come without a real difference: new ratings or AI picks send it even under
    // "all", where the same shots stay visible. A single rating change sends it only if it hides
    // or shows a shot, and setting the same filter again sends nothing.
    void everyChangeThatCanHideOrShowShotsIsSignalled() {
        using Step = std::function<void(SelvoModel&)>;
        const Step nothing = [](SelvoModel&) {};
        const Step onlyUnrated = [](SelvoModel& model) { model.setFilter(Filter::unrated); };
        const struct {
            const char* change;
            Step prepare;
            Step apply;
            bool signalled;
        } cases[] = {
            {"shots", nothing, [](SelvoModel& model) { model.setShots(shotsNamed({"a", "b"})); }, true},
            {"ratings", nothing, [](SelvoModel& model) { model.setRatings({{"a", {2, Flag::none, Label::none}}}); }, true},
            {"a rating that hides the shot", onlyUnrated, [](SelvoModel& model) { model.setStars(2); }, true},
            {"an undo that shows it again", [](SelvoModel& model) { model.setFilter(Filter::unrated); model.setStars(2); },
             [](SelvoModel& model) { model.undo(); }, true},
            {"a rating that hides nothing", nothing, [](SelvoModel& model) { model.reject(); }, false},
            {"filter", nothing, [](SelvoModel& model) { model.setFilter(Filter::picks); }, true},
            {"minimum stars", nothing, [](SelvoModel& model) { model.setMinimumStars(3); }, true},
            {"AI picks", nothing, [](SelvoModel& model) { model.setAIPicks({{"b", "sharp"}}); }, true},
            {"selection", nothing, [](SelvoModel& model) { model.move(2); }, false},
            {"mode and zoom", nothing,
             [](SelvoModel& model) {
                 model.setMode(SelvoModel::Mode::loupe);
                 model.setZoomed(true);
             },
             false},
            {"the same filter", nothing, [](SelvoModel& model) { model.setFilter(Filter::all); }, false},
        };
        for (const auto& test : cases) {
            Fixture fixture;
            fixture.model.setSelection("a");
            // Runs before the spy exists, so signals from the preparation are not counted.
            test.prepare(fixture.model);
            QSignalSpy visible(&fixture.model, &SelvoModel::visibleShotsChanged);
            test.apply(fixture.model);
            // The event loop is not run here, so the signal has to be sent during the call itself.
            QVERIFY2(visible.isEmpty() != test.signalled, test.change);
        }
    }
};

// Starts a core application without a GUI, so no display is needed and processEvents still works.
// The moc include after it is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(RatingOperationsTest)
#include "RatingOperationsTest.moc"
