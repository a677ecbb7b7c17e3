/*
 * Tests the checks pass that follows a folder scan: it assesses the shots, saves the results in a
 * file among the catalogs and feeds the verdicts on soft shots and closed eyes. The task runner
 * does queued work only when told to, so openAndScan can stop between the scan and the pass, and
 * runChecks then carries the pass out. Results stored before a folder is opened give a test known
 * verdicts without measuring a photo.
 */
#include "SelvoApp/SelvoModel.h"

#include "ModelSupport/FakeServices.h"
#include "ModelSupport/PhotoFolder.h"
#include "support/TempDir.h"

#include "SelvoKit/AssessmentStore.h"
#include "SelvoKit/Catalog.h"

#include <QSignalSpy>
#include <QTest>

using SelvoApp::SelvoModel;
using SelvoApp::ShotIDs;
using SelvoKit::Assessment;
using SelvoKit::Rating;
using Flag = Rating::Flag;
using Look = ModelSupport::PhotoFolder::Look;

namespace {

// The model and the two store helpers share one catalogs folder, so each side reads what the other
// has saved.
struct Fixture {
    TestSupport::TempDir catalogs;
    ModelSupport::FakeServices fakes{catalogs.path()};
    SelvoModel model{fakes.services};

    // Opens the folder and runs its scan; the checks pass it starts waits.
    void openAndScan(const std::filesystem::path& folder) {
        model.open(folder);
        // Runs one task only, the scan. Its result reaches the model when events are processed,
        // and that queues the pass; runAll here could carry the pass out too.
        fakes.tasks->runNext();
        QCoreApplication::processEvents();
        QVERIFY(!model.loading());
        QVERIFY(model.checking());
    }

    void runChecks() {
        fakes.tasks->runAll();
        QCoreApplication::processEvents();
    }

    // Call this before opening the folder, since the model takes up stored results as it opens.
    void store(const std::filesystem::path& folder, const SelvoKit::AssessmentMap& results) const {
        SelvoKit::AssessmentStore stored(folder, catalogs.path());
        for (const auto& [id, assessment] : results) stored.set(assessment, id);
        // A save that went well returns nothing that tests as true.
        QVERIFY(!stored.save());
    }

    SelvoKit::AssessmentMap storedResults(const std::filesystem::path& folder) const {
        // A new store reads the file again, so this shows what was really saved and not what the
        // model has in memory.
        return SelvoKit::AssessmentStore(folder, catalogs.path()).results();
    }
};

// With the other values zero or absent, such a shot is never listed among those with closed eyes.
Assessment sharpness(double value) { return {value, 0, 0, std::nullopt}; }

} // namespace

class ChecksPassTest : public QObject {
    Q_OBJECT

private slots:
    void checksEveryShotWithProgressEveryTenChecks() {
        ModelSupport::PhotoFolder shoot;
        for (int i = 10; i < 35; ++i) shoot.jpeg("IMG_" + std::to_string(i) + ".jpg", Look::noise);
        shoot.raw("IMG_99.NEF"); // no preview can be made of it
        Fixture fixture;
        auto& model = fixture.model;
        std::vector<int> seen;
        // Records the count at each signal, which shows how often progress is reported as well as
        // where it ends.
        QObject::connect(&model, &SelvoModel::checkedChanged, [&] { seen.push_back(model.checked()); });
        fixture.openAndScan(shoot.path());
        QCOMPARE(model.stepStatus(),
                 std::string("Checking sharpness and eyes on this computer… 0 of 26. You can keep picking."));
        // The pass is the task queued last, and it runs at the lower utility priority.
        QCOMPARE(fixture.fakes.tasks->priorities().back(), SelvoApp::TaskRunner::Priority::utility);
        fixture.runChecks();

        QCOMPARE(fixture.fakes.tasks->lastWorkerCount(), std::size_t(4));
        // Of 26 shots, progress is told after 10 and 20, and once more at the end for the
        // remaining six.
        QCOMPARE(seen, (std::vector<int>{10, 20, 26}));
        QVERIFY(!model.checking());
        // The raw file counts as checked but gets no assessment: 26 checked, 25 assessed.
        QCOMPARE(model.assessments().size(), std::size_t(25));
        QVERIFY(!model.assessments().contains("IMG_99"));
        QCOMPARE(fixture.storedResults(shoot.path()), model.assessments());
        QVERIFY(model.soft().empty()); // every photo is as sharp as the others
    }

    void storedResultsShowAtOnceAndAreNotCheckedAgain() {
        ModelSupport::PhotoFolder shoot;
        for (const char* name : {"A.jpg", "B.jpg", "C.jpg", "D.jpg", "E.jpg", "F.jpg"}) shoot.jpeg(name);
        Fixture fixture;
        // D at 5 lies far below the others at 90 to 120, so it alone is soft. F is the one shot
        // with closed eyes, and Gone has no photo in the folder.
        const SelvoKit::AssessmentMap stored{{"A", sharpness(100)}, {"B", sharpness(90)}, {"C", sharpness(110)},
                                             {"D", sharpness(5)},   {"E", sharpness(120)}, {"F", {95, 1, 1, 0.5}},
                                             {"Gone", {1, 1, 1, 0.5}}};
        fixture.store(shoot.path(), stored);
        fixture.openAndScan(shoot.path());
        auto& model = fixture.model;
        // The pass has not run yet: all six count as checked from the stored results alone.
        QCOMPARE(model.checked(), 6);
        QCOMPARE(model.assessments().size(), std::size_t(6)); // not the result of a shot that is gone
        QCOMPARE(model.soft(), (ShotIDs{"D"}));
        QCOMPARE(model.eyesClosedIDs(), (ShotIDs{"F"}));
        fixture.runChecks();
        QVERIFY(!model.checking());
        QCOMPARE(model.checked(), 6);
        QCOMPARE(model.assessments().at("A"), sharpness(100)); // not measured again
        // The file keeps the entry for Gone, although the model leaves it out.
        QCOMPARE(fixture.storedResults(shoot.path()), stored);
    }

    void closingDuringThePassDropsItsResultsButKeepsTheFile() {
        ModelSupport::PhotoFolder shoot;
        for (int i = 0; i < 12; ++i) shoot.jpeg("IMG_" + std::to_string(i) + ".jpg", Look::noise);
        Fixture fixture;
        auto& model = fixture.model;
        fixture.openAndScan(shoot.path());
        model.close();
        QVERIFY(!model.checking());
        // Made after close(), so it counts only signals that the orphaned pass would cause.
        QSignalSpy checked(&model, &SelvoModel::checkedChanged);
        fixture.runChecks();
        QCOMPARE(checked.count(), 0);
        QVERIFY(!model.checking());
        QVERIFY(model.assessments().empty());
        // The pass went on after the folder was closed: all twelve results are in the file, ready
        // for the next opening.
        QCOMPARE(fixture.storedResults(shoot.path()).size(), std::size_t(12));
    }

    void aPassEndsEarlyOnlyWhenTheModelIsGone() {
        ModelSupport::PhotoFolder shoot;
        for (int i = 0; i < 5; ++i) shoot.jpeg("IMG_" + std::to_string(i) + ".jpg", Look::noise);
        TestSupport::TempDir catalogs;
        ModelSupport::FakeServices fakes(catalogs.path());
        {
            // Lives only in this block, so the queued pass outlasts its model.
            SelvoModel model(fakes.services);
            model.open(shoot.path());
            fakes.tasks->runNext();
            QCoreApplication::processEvents();
            QVERIFY(model.checking());
        }
        fakes.tasks->runAll(); // the pass of a model that is gone checks nothing more and still saves
        QVERIFY(SelvoKit::AssessmentStore(shoot.path(), catalogs.path()).results().empty());
        // Empty results could also mean that no file was written, so its existence is checked as
        // well.
        QVERIFY(std::filesystem::exists(catalogs / (SelvoKit::Catalog::key(shoot.path()) + ".checks.json")));
    }

    void bulkCommandsOnTheChecksVerdicts() {
        ModelSupport::PhotoFolder shoot;
        const char* names[] = {"A", "B", "C", "D", "E", "F", "G", "H"};
        for (int i = 0; i < 8; ++i) {
            const std::string file = std::string(names[i]) + ".jpg";
            shoot.jpeg(file);
            // A, B and C one burst; D and E another; the rest apart.
            const char* times[] = {"10:00:00", "10:00:01", "10:00:02", "10:05:00", "10:05:01",
                                   "11:00:00", "12:00:00", "13:00:00"};
            // The capture times make the bursts: A, B and C are a second apart, as are D and E,
            // while minutes or hours lie between the groups.
            QVERIFY(shoot.tag(file, {std::string("-DateTimeOriginal=2024:05:01 ") + times[i], "-Model=Camera"}));
        }
        Fixture fixture;
        // Chosen so that the verdicts overlap: D and E are both a burst and soft, and C belongs to
        // a burst and has closed eyes.
        fixture.store(shoot.path(), {{"A", sharpness(100)}, {"B", sharpness(120)}, {"C", {110, 1, 1, 0.9}},
                                     {"D", sharpness(3)},   {"E", sharpness(2)},   {"F", sharpness(4)},
                                     {"G", sharpness(100)}, {"H", {90, 2, 1, 0.4}}});
        fixture.openAndScan(shoot.path());
        auto& model = fixture.model;
        QCOMPARE(model.bursts(), (SelvoApp::BurstNumbers{{"A", 1}, {"B", 1}, {"C", 1}, {"D", 2}, {"E", 2}}));
        // B wins its burst with 120 against 100 and 110. D wins with 3 against 2, so the best of a
        // burst can itself be soft.
        QCOMPARE(model.bestOfBurst(), (ShotIDs{"B", "D"}));
        QCOMPARE(model.restOfBursts(), (ShotIDs{"A", "C", "E"}));
        QCOMPARE(model.soft(), (ShotIDs{"D", "E", "F"}));
        QCOMPARE(model.eyesClosedIDs(), (ShotIDs{"C", "H"}));

        model.setSelection("F");
        model.setAutoAdvance(false);
        // F is soft and now picked, so rejecting the soft shots may change only D and E.
        model.pick();
        model.setSelection("H");
        // For each command, `changed` lists the shots it must flag, with those already flagged
        // left out.
        const struct {
            const char* name;
            std::function<void()> command;
            ShotIDs changed;
            Flag flag;
        } commands[] = {
            {"reject soft", [&] { model.rejectSoft(); }, {"D", "E"}, Flag::reject},
            {"reject closed eyes", [&] { model.rejectEyesClosed(); }, {"C", "H"}, Flag::reject},
            {"pick best", [&] { model.pickBestOfBursts(); }, {"B", "D"}, Flag::pick},
            {"reject rest", [&] { model.rejectRestOfBursts(); }, {"A", "C", "E"}, Flag::reject},
        };
        for (const auto& c : commands) {
            const auto before = model.ratings();
            const auto undoDepth = model.undoStack().size();
            c.command();
            QVERIFY2(model.undoStack().size() == undoDepth + 1, c.name);
            // A command is one undo step, and the step holds just the shots it changed.
            QVERIFY2(model.undoStack().back().size() == c.changed.size(), c.name);
            for (const auto& id : c.changed) QVERIFY2(model.rating(id).flag == c.flag, c.name);
            QCOMPARE(model.rating("F").flag, Flag::pick); // a flagged shot never changes
            QCOMPARE(model.selection(), std::optional<std::string>("H"));
            // Each command must start from the same ratings. If D were still rejected from the
            // first one, picking the best would pass it over.
            model.undo();
            QVERIFY2(model.ratings() == before, c.name);
        }
        model.setRatings({{"D", {0, Flag::pick, Rating::Label::none}}, {"E", {0, Flag::reject, Rating::Label::none}},
                          {"F", {0, Flag::pick, Rating::Label::none}}});
        // Read after setRatings, so the comparison covers rejectSoft alone: a command with nothing
        // to change adds no undo step.
        const auto undoDepth = model.undoStack().size();
        model.rejectSoft(); // every soft shot already flagged
        QCOMPARE(model.undoStack().size(), undoDepth);
    }
};

QTEST_GUILESS_MAIN(ChecksPassTest)
#include "ChecksPassTest.moc"
