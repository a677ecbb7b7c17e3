/*
 * Checks that ratings reach the catalog files on disk and survive failures on the way there. The
 * tests open real temporary folders through the model, take away permissions to make saving or
 * reading fail, and give them back to see the model recover. The results are read twice: from the
 * model, for its ratings and warnings, and through a separate Catalog, for what the file really
 * holds.
 */
#include "SelvoApp/SelvoModel.h"

#include "ModelSupport/FakeServices.h"
#include "ModelSupport/PhotoFolder.h"
#include "support/Files.h"
#include "support/PermissionsEnforced.h"
#include "support/TempDir.h"

#include "SelvoKit/Catalog.h"

#include <QTest>

using SelvoApp::SelvoModel;
using SelvoKit::Rating;
using SelvoKit::RatingsMap;
using Flag = Rating::Flag;
using Label = Rating::Label;
namespace fs = std::filesystem;

namespace {

// What pick() makes of an unrated shot, used as the expected value on disk and in the model.
const Rating picked{0, Flag::pick, Label::none};
const std::string unsavedWarning =
    "Ratings could not be saved (Permission denied). Selvo keeps them and tries again with your next change.";

struct Fixture {
    // With auto-advance off, a command leaves the selection where the test put it, so the next
    // command hits the same shot.
    Fixture() { model.setAutoAdvance(false); }

    // Opening leaves work with the fake tasks; settling runs it, so that the shots and ratings are
    // there before the test goes on.
    void openAndSettle(const fs::path& folder) {
        model.open(folder);
        fakes.tasks->settle();
    }

    // The ratings of a folder's catalog file as a fresh reader finds them on disk.
    RatingsMap onDisk(const fs::path& folder) const { return SelvoKit::Catalog(folder, catalogs.path()).ratings(); }

    // Catalogs lie in their own directory, named by a key made from the folder, and not among the
    // photos.
    fs::path catalogFile(const fs::path& folder) const {
        return catalogs / (SelvoKit::Catalog::key(folder) + ".json");
    }

    // Changes the directory, not a catalog file: without write permission no new file can be
    // created in it.
    void catalogsWritable(bool writable) const { TestSupport::setWritable(catalogs.path(), writable); }

    // Declared in the order they depend on each other; the constructor above runs its body only
    // after all three are built.
    TestSupport::TempDir catalogs;
    ModelSupport::FakeServices fakes{catalogs.path()};
    SelvoModel model{fakes.services};
};

} // namespace

class RatingSavesTest : public QObject {
    Q_OBJECT

private slots:
    void ratingsThatCouldNotBeSavedAreWrittenByALaterSaveWhicheverFolderIsOpen() {
        // Permission bits do not stop a process with overriding capabilities, such as one run by
        // root. This object has to live as long as the test, which is skipped if the limits cannot
        // be enforced.
        const TestSupport::PermissionsEnforced enforced;
        if (!enforced.holds()) QSKIP("cannot drop the capabilities that override permissions");
        ModelSupport::PhotoFolder first, second;
        first.jpeg("A1.jpg");
        second.jpeg("B1.jpg");
        Fixture fixture;
        auto& model = fixture.model;
        fixture.openAndSettle(first.path());

        fixture.catalogsWritable(false);
        // No shot was selected by hand: the test relies on opening a folder selecting its first
        // shot, here "A1" and later "B1".
        model.pick();
        QCoreApplication::processEvents();
        QCOMPARE(model.stepStatus(), unsavedWarning);
        model.setSelection("A1");
        QCOMPARE(model.stepStatus(), unsavedWarning); // it lasts
        model.close();
        QCOMPARE(model.stepStatus(), unsavedWarning); // on the welcome screen too
        fixture.openAndSettle(second.path());
        QCOMPARE(model.stepStatus(), unsavedWarning);

        fixture.catalogsWritable(true);
        // A change in the second folder must also write the rating still waiting for the first, so
        // both files are checked below.
        model.setStars(2);
        QCoreApplication::processEvents();
        QCOMPARE(model.catalogWarning(), std::nullopt);
        QCOMPARE(fixture.onDisk(first.path()), (RatingsMap{{"A1", picked}}));
        QCOMPARE(fixture.onDisk(second.path()), (RatingsMap{{"B1", {2, Flag::none, Label::none}}}));
        fixture.openAndSettle(first.path());
        QCOMPARE(model.rating("A1"), picked);
    }

    void theLastTryBeforeQuittingSavesWhatItCan() {
        const TestSupport::PermissionsEnforced enforced;
        if (!enforced.holds()) QSKIP("cannot drop the capabilities that override permissions");
        ModelSupport::PhotoFolder shoot;
        shoot.jpeg("A.jpg");
        Fixture fixture;
        auto& model = fixture.model;
        fixture.openAndSettle(shoot.path());
        // A false result means there is no error, which covers having nothing to save as well as a
        // save that worked.
        QVERIFY(!model.saveRatingsNow()); // nothing to save

        fixture.catalogsWritable(false);
        model.pick();
        QCoreApplication::processEvents();
        // Closing the folder must not drop the unsaved pick: the calls below still try to write it
        // with no folder open.
        model.close();
        QCOMPARE(model.saveRatingsNow(), std::errc::permission_denied);
        QCOMPARE(model.stepStatus(), unsavedWarning);
        QVERIFY(!fs::exists(fixture.catalogFile(shoot.path())));

        fixture.catalogsWritable(true);
        QVERIFY(!model.saveRatingsNow());
        QCOMPARE(model.catalogWarning(), std::nullopt);
        QCOMPARE(fixture.onDisk(shoot.path()), (RatingsMap{{"A", picked}}));
    }

    void aCatalogThatCannotBeReadWarnsAndIsNotReplaced() {
        ModelSupport::PhotoFolder shoot;
        shoot.jpeg("A.jpg");
        shoot.jpeg("B.jpg");
        Fixture fixture;
        auto& model = fixture.model;
        const auto file = fixture.catalogFile(shoot.path());
        // Writes a valid catalog directly, so there is a rating in the file that the model has not
        // seen when reading fails.
        SelvoKit::Catalog(shoot.path(), fixture.catalogs.path()).set(picked, "A");
        // Read before the permissions go, to compare later that the failed attempts left the file
        // as it was.
        const std::string intact = TestSupport::fileText(file);
        fs::permissions(file, fs::perms::none);
        const TestSupport::PermissionsEnforced enforced;
        if (!enforced.holds()) QSKIP("cannot drop the capabilities that override permissions");

        const std::string unreadable = "The ratings of this folder could not be read (Permission denied).";
        fixture.openAndSettle(shoot.path());
        QCOMPARE(model.stepStatus(), unreadable);
        QVERIFY(model.ratings().empty());
        model.setSelection("B");
        // This rating stays in memory. Writing it now would replace a file whose contents are
        // unknown and lose the pick on "A".
        model.setStars(3);
        QCoreApplication::processEvents();
        QCOMPARE(model.stepStatus(), unreadable);

        fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
        QCOMPARE(TestSupport::fileText(file), intact);
        model.setStars(4); // the file can be read again: saved with the ratings it holds
        QCoreApplication::processEvents();
        QCOMPARE(model.catalogWarning(), std::nullopt);
        const RatingsMap both{{"A", picked}, {"B", {4, Flag::none, Label::none}}};
        QCOMPARE(model.ratings(), both);
        QCOMPARE(fixture.onDisk(shoot.path()), both);
        // The merged ratings go into the same file; no second one is put beside it under a
        // numbered name.
        QVERIFY(!fs::exists(fixture.catalogs / (file.stem().string() + " 2.json")));
    }

    void twoCopiesOnOneFolderKeepEachOthersRatings() {
        ModelSupport::PhotoFolder shoot;
        shoot.jpeg("IMG_0001.jpg");
        shoot.jpeg("IMG_0002.jpg");
        Fixture firstCopy;
        // A second set of services on the same catalog directory acts as another running copy of
        // the program. The two share nothing but the files.
        ModelSupport::FakeServices secondFakes(firstCopy.catalogs.path());
        SelvoModel second(secondFakes.services);
        // Both open the folder before either rates, so the first copy does not know of the pick
        // when it saves its reject. Writing only what it has in memory would erase the pick.
        firstCopy.openAndSettle(shoot.path());
        second.open(shoot.path());
        secondFakes.tasks->settle();

        second.setSelection("IMG_0001");
        second.pick();
        firstCopy.model.setSelection("IMG_0002");
        firstCopy.model.reject();
        QCoreApplication::processEvents();
        const RatingsMap both{{"IMG_0001", picked}, {"IMG_0002", {0, Flag::reject, Label::none}}};
        QCOMPARE(firstCopy.onDisk(shoot.path()), both);
        QCOMPARE(firstCopy.model.catalogWarning(), std::nullopt);
        firstCopy.openAndSettle(shoot.path()); // the other copy's rating shows at the next open
        QCOMPARE(firstCopy.model.ratings(), both);
    }

    void aBulkCommandQueuesOneSave() {
        ModelSupport::PhotoFolder shoot;
        for (const char* name : {"A.jpg", "B.jpg", "C.jpg"}) shoot.jpeg(name);
        Fixture fixture;
        auto& model = fixture.model;
        fixture.openAndSettle(shoot.path());
        model.setAIPicks({{"A", "sharp"}, {"B", "smiling"}, {"C", "light"}});
        // Taken just before the command, so that only its own saves count: three shots change, but
        // one save is queued.
        const auto saves = fixture.fakes.tasks->saves();
        model.pickAIPicks();
        QCOMPARE(fixture.fakes.tasks->saves(), saves + 1);
        QCOMPARE(fixture.onDisk(shoot.path()), (RatingsMap{{"A", picked}, {"B", picked}, {"C", picked}}));
    }
};

// The tests call processEvents, which needs the core application that this macro creates.
QTEST_GUILESS_MAIN(RatingSavesTest)
#include "RatingSavesTest.moc"
