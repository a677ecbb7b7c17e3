/*
 * Tests what happens when the model opens, reopens and closes a folder: which ratings it takes
 * over, when edits are accepted, what reaches the catalog on disk and what the status line says.
 * Opening only queues a scan in the stepped runner, so a test can look at the model while it is
 * loading, and then call settle() to run the scan and deliver its results. Ratings are compared
 * twice in many tests, once in the model and once through a new Catalog that reads the file.
 */
#include "SelvoApp/SelvoModel.h"

#include "ModelSupport/FakeServices.h"
#include "ModelSupport/ShotIDs.h"
#include "ModelSupport/PhotoFolder.h"
#include "support/TempDir.h"

#include "SelvoKit/Catalog.h"

#include <QTest>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

using namespace std::chrono_literals;
using ModelSupport::idsOf;
using SelvoApp::SelvoModel;
using SelvoKit::Rating;
using Flag = Rating::Flag;
using Label = Rating::Label;

namespace {

struct Fixture {
    // Members are built in the order of their declaration: `catalogs` gives `fakes` its path, and
    // `fakes` gives `model` its services. Changing that order would hand over objects that don't
    // exist yet.
    explicit Fixture(const std::vector<std::string>& arguments = {}) : fakes(catalogs.path(), arguments) {}

    void settle() { fakes.tasks->settle(); }

    // The ratings of a folder's catalog file as a fresh reader finds them on disk.
    SelvoKit::RatingsMap onDisk(const std::filesystem::path& folder) const {
        return SelvoKit::Catalog(folder, catalogs.path()).ratings();
    }

    TestSupport::TempDir catalogs;
    ModelSupport::FakeServices fakes;
    SelvoModel model{fakes.services};
};

// The stepped runner's work, but saves run in order on a writer thread of their own, which waits while they
// are held.
class HeldSaves final : public SelvoApp::TaskRunner {
public:
    explicit HeldSaves(std::shared_ptr<ModelSupport::SteppedTaskRunner> stepped) : stepped(std::move(stepped)) {}
    // Lifts the hold before joining, since the writer returns only once `ending` is set and the
    // queue is empty. Saves still held are therefore written first; if the hold stayed on with one
    // of them queued, the join would never return.
    ~HeldSaves() override {
        {
            std::lock_guard guard(lock);
            held = false;
            ending = true;
        }
        wake.notify_all();
        writer.join();
    }

    void detach(Priority priority, std::function<void()> task) override { stepped->detach(priority, std::move(task)); }
    void concurrentPerform(std::size_t count, const std::function<void(std::size_t)>& body) override {
        stepped->concurrentPerform(count, body);
    }
    void runWorkers(std::size_t workers, const std::function<void()>& worker) override {
        stepped->runWorkers(workers, worker);
    }
    void prefetch(std::function<void()> job) override { stepped->prefetch(std::move(job)); }
    void save(std::function<void()> job) override {
        // Called on the model's side and only queues the job, so a held disk doesn't block the
        // caller.
        std::lock_guard guard(lock);
        saves.push_back(std::move(job));
        wake.notify_all();
    }

    void hold(bool on) {
        std::lock_guard guard(lock);
        held = on;
        wake.notify_all();
    }

private:
    void write() {
        std::unique_lock guard(lock);
        for (;;) {
            // Goes on for one of two reasons: a save may run, or the end has come and nothing is
            // left to write. With one save queued and `held` true, both halves are false and the
            // thread sleeps on.
            wake.wait(guard, [this] { return (!held && !saves.empty()) || (ending && saves.empty()); });
            // An empty queue at this point can only mean the second reason, the end.
            if (saves.empty()) return;
            auto job = std::move(saves.front());
            saves.pop_front();
            // The job runs without the lock, so other threads can queue saves or change the hold
            // meanwhile. Order is still kept, because this one thread takes the jobs from the
            // front.
            guard.unlock();
            job();
            guard.lock();
        }
    }

    std::shared_ptr<ModelSupport::SteppedTaskRunner> stepped;
    std::mutex lock;
    std::condition_variable wake;
    std::deque<std::function<void()>> saves;
    bool held = false;
    bool ending = false;
    // Must stay the last member: the thread starts at once and uses the lock, the queue and both
    // flags, which have to be initialised by then.
    std::thread writer{[this] { write(); }};
};

} // namespace

class OpeningTest : public QObject {
    Q_OBJECT

private slots:
    void openingAdoptsSidecarRatingsTheCatalogLacks() {
        ModelSupport::PhotoFolder shoot;
        shoot.raw("IMG_0001.NEF");
        shoot.jpeg("IMG_0001.JPG");
        QVERIFY(shoot.sidecar("IMG_0001.xmp", {"-XMP-xmp:Rating=3", "-XMP-xmp:Label=Red"}));
        shoot.jpeg("Day 2/IMG_0002.jpg");
        // A sidecar rating of -1 means rejected; it is expected below as zero stars with the
        // reject flag.
        QVERIFY(shoot.sidecar("Day 2/IMG_0002.xmp", {"-XMP-xmp:Rating=-1"}));
        shoot.jpeg("IMG_0003.JPG");
        QVERIFY(shoot.sidecar("IMG_0003.xmp", {"-XMP-xmp:Rating=5"}));
        shoot.jpeg("IMG_0004.JPG");
        shoot.write("IMG_0004.xmp", "<x:xmpmeta>no rating here</x:xmpmeta>");

        Fixture fixture;
        // Stored before the folder is opened, so the catalog already knows IMG_0003. Its one star
        // and pick must win over the five stars in the sidecar.
        SelvoKit::Catalog(shoot.path(), fixture.catalogs.path()).set({1, Flag::pick, Label::none}, "IMG_0003");
        fixture.model.open(shoot.path());
        QCOMPARE(fixture.model.folder(), std::optional(shoot.path()));
        // The scan is only queued so far, and the model counts as loading until settle() has run
        // it.
        QVERIFY(fixture.model.loading());
        QCOMPARE(fixture.fakes.tasks->priorities().front(), SelvoApp::TaskRunner::Priority::userInitiated);
        fixture.settle();

        auto& model = fixture.model;
        const std::vector<std::string> expected{"Day 2/IMG_0002", "IMG_0001", "IMG_0003", "IMG_0004"};
        QCOMPARE(idsOf(model.shots()), expected);
        // IMG_0004 has no entry, because its sidecar holds no rating to adopt.
        const SelvoKit::RatingsMap ratings{{"IMG_0001", {3, Flag::none, Label::red}},
                                           {"Day 2/IMG_0002", {0, Flag::reject, Label::none}},
                                           {"IMG_0003", {1, Flag::pick, Label::none}}};
        QCOMPARE(model.ratings(), ratings);
        QCOMPARE(fixture.onDisk(shoot.path()), ratings);
        QCOMPARE(model.selection(), std::optional<std::string>("Day 2/IMG_0002"));
        QVERIFY(!model.loading());
        QCOMPARE(model.detailsRead(), 4);
        // A shot can count twice: IMG_0003 is both the one picked and, with IMG_0001, one of the
        // two rated. The rejected shot has no stars and isn't among the rated.
        QCOMPARE(model.stepStatus(), std::string("1 picked, 1 rejected, 2 rated, out of 4. Hand off when you're done."));
    }

    void metadataProgressEveryFiftyShots() {
        ModelSupport::PhotoFolder shoot;
        for (int i = 0; i < 120; ++i) shoot.jpeg("IMG_" + std::to_string(1000 + i) + ".jpg");
        Fixture fixture;
        auto& model = fixture.model;
        std::vector<int> seen;
        QObject::connect(&model, &SelvoModel::detailsReadChanged, [&] { seen.push_back(model.detailsRead()); });
        model.open(shoot.path());
        fixture.settle();
        // 120 shots give two reports at full fifties and a last one for the remaining 20.
        QCOMPARE(seen, (std::vector<int>{50, 100, 120}));
        QCOMPARE(model.shots().front().width, 8); // the shots now carry their metadata
        QCOMPARE(model.shots().back().height, 6);
    }

    void ratingsAndUndoAreWrittenToTheCatalogAtOnce() {
        ModelSupport::PhotoFolder shoot;
        for (const char* name : {"A.jpg", "B.jpg", "C.jpg"}) shoot.jpeg(name);
        Fixture fixture;
        auto& model = fixture.model;
        model.open(shoot.path());
        fixture.settle();
        QCOMPARE(model.stepStatus(), std::string("Pick with P, reject with X, rate with 1–5. Arrow keys move; Return "
                                                 "switches between grid and single photo."));

        model.setStars(4); // A, then on to B
        // A label leaves the selection where it is, so the reject that follows also goes to B.
        model.setLabel(Label::blue);
        model.reject();    // B, then on to C
        model.setSelection("A");
        model.setStars(0); // A's rating is empty again
        QCOMPARE(fixture.onDisk(shoot.path()), model.ratings());
        QVERIFY(!model.ratings().contains("A"));

        // The four edits above are undone newest first: A gets its four stars back, B loses its
        // reject, then its blue label, and finally A loses its stars.
        const std::vector<SelvoKit::RatingsMap> expected{
            {{"B", {0, Flag::reject, Label::blue}}, {"A", {4, Flag::none, Label::none}}},
            {{"B", {0, Flag::none, Label::blue}}, {"A", {4, Flag::none, Label::none}}},
            {{"A", {4, Flag::none, Label::none}}},
            {},
        };
        for (const auto& ratings : expected) {
            model.undo();
            QCOMPARE(model.ratings(), ratings);
            QCOMPARE(fixture.onDisk(shoot.path()), ratings);
        }

        model.setSelection("C");
        model.pick();
        model.close();
        QVERIFY(model.ratings().empty());
        model.undo(); // after a close, undo still writes the closed folder's catalog
        // Nothing is left on disk because C's pick was the only edit not undone yet.
        QVERIFY(fixture.onDisk(shoot.path()).empty());
    }

    void resultsOfAnEarlierOpenAreDropped() {
        ModelSupport::PhotoFolder first, second;
        first.jpeg("A1.jpg");
        second.jpeg("B1.jpg");
        second.jpeg("B2.jpg");

        // Runs the two queued scans in both orders. Oldest first, the outdated result comes before
        // the wanted one; newest first, it comes when the second folder's shots are already shown
        // and must not replace them.
        for (const bool newestFirst : {false, true}) {
            Fixture fixture;
            auto& model = fixture.model;
            model.open(first.path());
            model.open(second.path());
            QCOMPARE(fixture.fakes.tasks->waitingTasks(), std::size_t(2));
            if (newestFirst) {
                fixture.fakes.tasks->runNewest();
                // runNewest() only runs the scan. Its results are posted to the GUI thread and
                // need the event loop to arrive.
                QCoreApplication::processEvents();
                QCOMPARE(idsOf(model.shots()), (std::vector<std::string>{"B1", "B2"}));
            }
            fixture.settle(); // the first folder's scan finishes now; its results never arrive
            QCOMPARE(idsOf(model.shots()), (std::vector<std::string>{"B1", "B2"}));
            QCOMPARE(model.folder(), std::optional(second.path()));
            QVERIFY(!model.loading());
        }
    }

    void ratingOperationsWaitForTheNewFoldersShots() {
        ModelSupport::PhotoFolder first, second;
        first.jpeg("A1.jpg");
        second.jpeg("A1.jpg"); // the same id in the other folder
        Fixture fixture;
        auto& model = fixture.model;
        model.open(first.path());
        fixture.settle();
        model.setAutoAdvance(false);
        model.pick();
        model.open(second.path());
        QCOMPARE(model.selection(), std::optional<std::string>("A1")); // still one of the old shots
        // Neither call may have an effect: the shot on show belongs to the first folder, while the
        // model has already moved to the second. As both folders have an "A1", a rating accepted
        // now would end up with the wrong photo.
        model.setStars(5);
        model.undo();
        QVERIFY(model.undoStack().empty());
        QVERIFY(fixture.onDisk(second.path()).empty());
        // Checks for the file itself, since an empty catalog file would also read as having no
        // ratings.
        QVERIFY(!std::filesystem::exists(fixture.catalogs / (SelvoKit::Catalog::key(second.path()) + ".json")));
        fixture.settle();
        model.setStars(5);
        QCOMPARE(fixture.onDisk(second.path()), (SelvoKit::RatingsMap{{"A1", {5, Flag::none, Label::none}}}));
        // The first folder still has its pick, so the undo during loading didn't reach back into
        // it either.
        QCOMPARE(fixture.onDisk(first.path()), (SelvoKit::RatingsMap{{"A1", {0, Flag::pick, Label::none}}}));
    }

    void reopeningKeepsOneCatalogForTheFile() {
        ModelSupport::PhotoFolder shoot;
        shoot.jpeg("A.jpg");
        QVERIFY(shoot.sidecar("A.xmp", {"-XMP-xmp:Rating=2"}));
        Fixture fixture;
        auto& model = fixture.model;
        model.open(shoot.path());
        fixture.settle();
        model.setAutoAdvance(false);
        model.setFilter(SelvoModel::Filter::picks);
        model.setFilter(SelvoModel::Filter::all);
        model.setStars(4);
        const auto catalog = model.catalog();
        model.open(shoot.path()); // its scan waits
        QCOMPARE(model.catalog(), catalog);
        // Opening drops the undo steps even when the folder is the same, although the old shots
        // stay on show until the new scan is done.
        QVERIFY(model.undoStack().empty());
        QCOMPARE(model.filter(), SelvoModel::Filter::all);
        QCOMPARE(idsOf(model.shots()), std::vector<std::string>{"A"});
        model.setStars(1); // refused until the shots are published again
        fixture.settle();
        model.setStars(3);
        model.open(shoot.path());
        fixture.settle(); // the sidecar's 2 stars never replace the catalog's rating
        QCOMPARE(fixture.onDisk(shoot.path()), (SelvoKit::RatingsMap{{"A", {3, Flag::none, Label::none}}}));
        QCOMPARE(model.rating("A"), (Rating{3, Flag::none, Label::none}));
    }

    void reopeningFindsRatingsStillOnTheirWayToTheCatalog() {
        ModelSupport::PhotoFolder shoot;
        shoot.jpeg("A.jpg");
        TestSupport::TempDir catalogs;
        ModelSupport::FakeServices fakes(catalogs.path());
        const auto saves = std::make_shared<HeldSaves>(fakes.tasks);
        // Set before the model is built, so that its saves go to the writer thread while all other
        // work stays with the stepped runner that the test drives.
        fakes.services.tasks = saves;
        SelvoModel model(fakes.services);
        model.open(shoot.path());
        fakes.tasks->settle();
        model.setAutoAdvance(false);

        saves->hold(true);
        model.pick(); // its save waits behind a slow disk
        model.close();
        model.open(shoot.path());
        // The hold has to be lifted from a second thread. The work that settle() runs on this one
        // may wait for the held save, and would then never get to a release placed after it.
        std::thread disk([&saves] {
            std::this_thread::sleep_for(100ms);
            saves->hold(false);
        });
        fakes.tasks->settle();
        disk.join();
        const Rating picked{0, Flag::pick, Label::none};
        QCOMPARE(model.rating("A"), picked);
        QCOMPARE(SelvoKit::Catalog(shoot.path(), catalogs.path()).ratings(), (SelvoKit::RatingsMap{{"A", picked}}));
    }

    void aFolderWithoutPhotos() {
        TestSupport::TempDir empty;
        empty.write("notes.txt", "no photos");
        Fixture fixture;
        fixture.model.open(empty.path());
        QCOMPARE(fixture.model.stepStatus(), std::string("Looking for photos…"));
        fixture.settle();
        QVERIFY(fixture.model.shots().empty());
        QCOMPARE(fixture.model.selection(), std::nullopt);
        QVERIFY(!fixture.model.loading());
        QCOMPARE(fixture.model.stepStatus(), std::string("No photos in this folder."));
    }

    void theStatusLineTellsOfPhotosWithUnreadableNames() {
        ModelSupport::PhotoFolder shoot;
        shoot.jpeg("IMG_1.JPG");
        // A lone 0xE9 byte is an accented letter in Latin-1 but not valid UTF-8, which makes the
        // name unreadable.
        shoot.write("caf\xe9.jpg", "a Latin-1 name");
        shoot.write("\xc9t\xe9/IMG_2.JPG", "in a folder with a Latin-1 name");
        shoot.write("\xc9t\xe9/IMG_3.JPG", "");
        shoot.write("notes \xe9.txt", "no photo");
        Fixture fixture;
        auto& model = fixture.model;
        model.open(shoot.path());
        fixture.settle();
        QCOMPARE(model.shots().size(), std::size_t(1));
        // The three are the photo directly in the folder and the two below the folder with the bad
        // name, whose own names are fine. The text file isn't counted, as it is no photo.
        const std::string skipped = "3 files with unreadable names were skipped. ";
        QCOMPARE(model.stepStatus(), skipped + "Pick with P, reject with X, rate with 1–5. Arrow keys move; Return "
                                               "switches between grid and single photo.");
        model.setSelection("IMG_1");
        model.pick();
        QCOMPARE(model.stepStatus(), skipped + "1 picked, 0 rejected, 0 rated, out of 1. Hand off when you're done.");

        std::filesystem::remove_all(shoot / "\xc9t\xe9");
        model.open(shoot.path()); // counted anew for each open
        fixture.settle();
        // Only the first of the three is left, which also brings the singular wording. The pick is
        // back from the catalog.
        QCOMPARE(model.stepStatus(), std::string("1 file with an unreadable name was skipped. 1 picked, 0 rejected, 0 "
                                                 "rated, out of 1. Hand off when you're done."));
        model.close();
        QCOMPARE(model.stepStatus(), std::string("Open a folder of photos or a card. Selvo only reads them; ratings "
                                                 "are kept separately until you hand off."));

        TestSupport::TempDir unreadableOnly;
        unreadableOnly.write("caf\xe9.jpg", "");
        model.open(unreadableOnly.path());
        fixture.settle();
        QCOMPARE(model.stepStatus(), std::string("1 file with an unreadable name was skipped. No photos in this folder."));
    }

    void demoRatingsComeFromTheCommandLineOnly() {
        ModelSupport::PhotoFolder shoot;
        for (int i = 0; i < 12; ++i) shoot.jpeg("IMG_" + std::to_string(10 + i) + ".jpg");
        // The expected ratings by position, from IMG_10 to IMG_21; {} is a shot that stays
        // unrated.
        const Rating table[] = {{4, Flag::pick, Label::none}, {2, Flag::none, Label::none}, {},
                                {5, Flag::pick, Label::green}, {}, {3, Flag::none, Label::none},
                                {0, Flag::reject, Label::none}, {3, Flag::none, Label::yellow}, {},
                                {1, Flag::none, Label::none}, {4, Flag::pick, Label::none},
                                {2, Flag::none, Label::none}};
        {
            // The arguments look like a program's own: its name first, then the key with a dash
            // and its value.
            Fixture fixture({"LumivexSelvo", "-LXDemoRatings", "YES"});
            fixture.model.open(shoot.path());
            fixture.settle();
            const auto& shots = fixture.model.shots();
            QCOMPARE(shots.size(), std::size_t(12));
            for (std::size_t i = 0; i < shots.size(); ++i) QCOMPARE(fixture.model.rating(shots[i].id), table[i]);
            QCOMPARE(fixture.onDisk(shoot.path()), fixture.model.ratings());
            // The demo ratings are saved like others but leave no undo steps.
            QVERIFY(fixture.model.undoStack().empty());
        }
        // This fixture has a catalog folder of its own, so the ratings saved above can't show up
        // here. The same key is now set in the stored defaults, not passed as an argument, and
        // must be ignored.
        Fixture stored;
        stored.fakes.services.defaults->set("LXDemoRatings", true);
        stored.model.open(shoot.path());
        stored.settle();
        QVERIFY(stored.model.ratings().empty());
    }

    void closingEndsEveryBusyState() {
        ModelSupport::PhotoFolder shoot;
        shoot.jpeg("A.jpg");
        Fixture fixture;
        auto& model = fixture.model;
        model.open(shoot.path());
        const int generation = model.openGeneration();
        model.close();
        // Closing counts as a new generation, just one higher, although no folder follows.
        QCOMPARE(model.openGeneration(), generation + 1);
        QVERIFY(!model.loading());
        QVERIFY(!model.checking());
        QCOMPARE(model.folder(), std::nullopt);
        // The runner can't withdraw a task, so the scan queued by open() still runs here, after
        // the close.
        fixture.settle(); // the closed folder's scan ends without a trace
        QVERIFY(model.shots().empty());
        QVERIFY(!model.loading());
    }
};

QTEST_GUILESS_MAIN(OpeningTest)
#include "OpeningTest.moc"
