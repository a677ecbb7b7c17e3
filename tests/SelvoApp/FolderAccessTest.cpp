/*
 * Tests how folders are remembered and found again: as plain paths outside the sandbox and as
 * bookmarks inside it, for the recent folders and the copy destination. Bookmarks are resolved
 * against a fake list of volumes, so a test plays a card being pulled or mounted elsewhere by
 * moving a directory and changing the mount entry. Resolving can find a folder through a stale
 * bookmark, and FolderAccess then hands back a renewed one. Whether a model is sandboxed is set in
 * its services when the fixture is built.
 */
#include "SelvoApp/Bookmarks.h"
#include "SelvoApp/CopyDestination.h"
#include "SelvoApp/FolderAccess.h"
#include "SelvoApp/SelvoModel.h"

#include "ModelSupport/FakeServices.h"
#include "support/TempDir.h"

#include <QTest>

using SelvoApp::DefaultsValue;
using SelvoApp::RecentFolder;
using SelvoApp::SelvoModel;

namespace {

// Sets the flag on a copy and leaves the fake's own services as they were. The defaults and
// volumes behind them are still shared, so tests can read there what the model has stored.
SelvoApp::SelvoServices sandboxedIf(bool sandboxed, SelvoApp::SelvoServices services) {
    services.sandboxed = sandboxed;
    return services;
}

struct Fixture {
    // Uses `fakes` while building `model`. That works because members are built in the order of
    // their declaration, so `model` has to stay the last of the three.
    explicit Fixture(bool sandboxed) : model(sandboxedIf(sandboxed, fakes.services)) {}

    std::filesystem::path folder(const std::string& relative) const {
        const auto made = place / relative;
        std::filesystem::create_directories(made);
        return made;
    }

    ByteKit::Bytes bookmark(const std::filesystem::path& item) const {
        // The item must exist: create gives nothing for a missing path, and the result is used
        // unchecked.
        return *SelvoApp::Bookmarks::create(item, fakes.services.volumes);
    }

    TestSupport::TempDir place;
    ModelSupport::FakeServices fakes{place / "Catalogs"};
    SelvoModel model;
};

// Expects the list to be there and to hold only texts, so call it after a folder has been opened
// outside the sandbox.
std::vector<std::string> stored(const SelvoApp::UserDefaults& defaults) {
    std::vector<std::string> paths;
    const auto value = defaults.object("RecentFolders");
    for (const auto& item : *value->list()) paths.push_back(*item.text());
    return paths;
}

} // namespace

class FolderAccessTest : public QObject {
    Q_OBJECT

private slots:
    void bookmarksFindTheFolderAgain() {
        Fixture fixture(false);
        auto& volumes = *fixture.fakes.volumes;
        const auto card = fixture.folder("media/CARD");
        const auto dcim = fixture.folder("media/CARD/DCIM/100CANON");
        // Mounted before the bookmark is made, so that the bookmark can record the volume's UUID
        // along with the path.
        volumes.mount("1234-ABCD", card);
        const auto bookmark = fixture.bookmark(dcim);
        const auto& system = fixture.fakes.services.volumes;

        auto resolved = SelvoApp::Bookmarks::resolve(bookmark, system);
        QVERIFY(resolved && resolved->url == dcim && !resolved->stale);

        // The same card mounted elsewhere: found there, stale.
        const auto elsewhere = fixture.place / "media/CARD 1";
        std::filesystem::rename(card, elsewhere);
        volumes.mount("1234-ABCD", elsewhere);
        resolved = SelvoApp::Bookmarks::resolve(bookmark, system);
        // The new mount point is joined with the path inside the card: DCIM/100CANON under
        // media/CARD becomes DCIM/100CANON under media/CARD 1.
        QVERIFY(resolved && resolved->url == elsewhere / "DCIM/100CANON" && resolved->stale);

        // Renamed in its folder: found by its inode.
        std::filesystem::rename(elsewhere / "DCIM/100CANON", elsewhere / "DCIM/Best");
        resolved = SelvoApp::Bookmarks::resolve(bookmark, system);
        QVERIFY(resolved && resolved->url == elsewhere / "DCIM/Best" && resolved->stale);

        volumes.unmount("1234-ABCD");
        QVERIFY(!SelvoApp::Bookmarks::resolve(bookmark, system)); // the card is not plugged in

        // Without a volume UUID the path is all there is.
        const auto local = fixture.folder("home/shoot");
        const auto plain = fixture.bookmark(local);
        QVERIFY(SelvoApp::Bookmarks::resolve(plain, system)->url == local);
        std::filesystem::remove(local);
        // With neither a volume nor the folder at its path, nothing is found.
        QVERIFY(!SelvoApp::Bookmarks::resolve(plain, system));

        QVERIFY(!SelvoApp::Bookmarks::create(fixture.place / "missing", system));
        // Malformed data resolves to nothing instead of throwing: no bytes, a list, a path of the
        // wrong type, and text that is not JSON.
        for (const std::string garbage : {"", "[]", "{\"path\":1}", "not json"})
            QVERIFY(!SelvoApp::Bookmarks::resolve(ByteKit::Bytes(garbage.begin(), garbage.end()), system));
    }

    void resolvingAStaleBookmarkRenewsIt() {
        Fixture fixture(false);
        const auto card = fixture.folder("media/CARD");
        fixture.fakes.volumes->mount("CARD-UUID", card);
        const auto bookmark = fixture.bookmark(card);
        const auto& volumes = fixture.fakes.services.volumes;
        // A folder still in its place needs no renewed bookmark.
        QVERIFY(!SelvoApp::FolderAccess::resolve(bookmark, volumes)->refreshed);

        const auto moved = fixture.place / "run/media/CARD";
        // A rename does not create missing parent directories, so they are made first.
        std::filesystem::create_directories(moved.parent_path());
        std::filesystem::rename(card, moved);
        fixture.fakes.volumes->mount("CARD-UUID", moved);
        const auto resolved = SelvoApp::FolderAccess::resolve(bookmark, volumes);
        QVERIFY(resolved && resolved->url == moved && resolved->refreshed);
        // The renewed bookmark records the new place: resolving it finds the folder and asks for
        // no further renewal.
        const auto renewed = SelvoApp::FolderAccess::resolve(*resolved->refreshed, volumes);
        QVERIFY(renewed && renewed->url == moved && !renewed->refreshed);
    }

    void sandboxedMeansTheVariableIsPresent() {
        // The variable may be set where the tests run, so it is cleared before the first check.
        qunsetenv("APP_SANDBOX_CONTAINER_ID");
        QVERIFY(!SelvoApp::FolderAccess::sandboxedEnvironment());
        // An empty value counts too: presence decides, not content.
        qputenv("APP_SANDBOX_CONTAINER_ID", "");
        QVERIFY(SelvoApp::FolderAccess::sandboxedEnvironment());
        // The environment belongs to the whole process, so the variable is removed again for the
        // tests that follow.
        qunsetenv("APP_SANDBOX_CONTAINER_ID");
    }

    void recentPathsOutsideTheSandbox() {
        Fixture fixture(false);
        auto& model = fixture.model;
        const auto& defaults = *fixture.fakes.services.defaults;
        std::vector<std::filesystem::path> folders;
        for (int i = 1; i <= 9; ++i) folders.push_back(fixture.folder("Shoot " + std::to_string(i)));
        for (int i = 0; i < 8; ++i) model.open(folders[i]);
        model.open(folders[2]); // again: one entry, at the front
        // Eight folders fill the list, and opening Shoot 3 again moves its entry instead of adding
        // one, so the size stays at eight.
        QCOMPARE(stored(defaults).size(), std::size_t(8));
        QCOMPARE(stored(defaults).front(), folders[2].string());
        model.open(folders[8]); // a ninth drops the oldest
        auto paths = stored(defaults);
        QCOMPARE(paths.size(), std::size_t(8));
        QCOMPARE(paths.front(), folders[8].string());
        // Shoot 1 was opened first and never again, so it is the one to go.
        QVERIFY(std::find(paths.begin(), paths.end(), folders[0].string()) == paths.end());

        const auto upper = fixture.folder("SHOOT 9");
        model.open(upper); // letter case makes another entry
        QCOMPARE(stored(defaults)[0], upper.string());
        QCOMPARE(stored(defaults)[1], folders[8].string());

        // A folder that is not there now is left out, stays stored, and comes back.
        std::filesystem::rename(folders[8], fixture.place / "away");
        auto recent = model.recentFolders();
        // Eight entries are stored, and the one whose folder is away is only skipped in the
        // answer.
        QCOMPARE(recent.size(), std::size_t(7));
        QVERIFY(std::all_of(recent.begin(), recent.end(), [](const RecentFolder& f) { return f.connected; }));
        QCOMPARE(stored(defaults).size(), std::size_t(8));
        std::filesystem::rename(fixture.place / "away", folders[8]);
        recent = model.recentFolders();
        // Back in its old place, second after SHOOT 9, because looking at the list did not change
        // what is stored.
        QCOMPARE(recent[1], (RecentFolder{folders[8], true}));
        // Outside the sandbox no bookmarks are written at all.
        QVERIFY(!fixture.fakes.services.defaults->object("RecentFolderBookmarks"));
    }

    void recentBookmarksInsideTheSandbox() {
        Fixture fixture(true);
        auto& model = fixture.model;
        auto& defaults = *fixture.fakes.services.defaults;
        const auto card = fixture.folder("media/CARD");
        const auto shoot = fixture.folder("home/Shoot");
        fixture.fakes.volumes->mount("CARD-UUID", card);
        model.open(card);
        model.open(shoot);
        // Opening another folder moves the access to it, so this is the one opened last.
        QCOMPARE(model.accessed(), std::optional(shoot));
        QVERIFY(!defaults.object("RecentFolders"));
        QCOMPARE(model.recentFolders(), (std::vector<RecentFolder>{{shoot, true}, {card, true}}));

        fixture.fakes.volumes->unmount("CARD-UUID"); // the card is pulled
        // Unlike a missing path outside the sandbox, a card that is not plugged in stays in the
        // list, with its last known path and marked as not connected.
        QCOMPARE(model.recentFolders(), (std::vector<RecentFolder>{{shoot, true}, {card, false}}));
        const auto remounted = fixture.place / "media/CARD1";
        std::filesystem::rename(card, remounted);
        fixture.fakes.volumes->mount("CARD-UUID", remounted);
        // Found through the volume's UUID, although its mount point has changed.
        QCOMPARE(model.recentFolders(), (std::vector<RecentFolder>{{shoot, true}, {remounted, true}}));

        // An entry without a bookmark is passed over; a text among the entries spoils the whole list.
        auto list = *defaults.object("RecentFolderBookmarks")->list();
        // Inserted between the two good entries, which shows that reading goes on after a bad one.
        list.insert(list.begin() + 1, DefaultsValue::Dictionary{{"path", "/elsewhere"}});
        defaults.set("RecentFolderBookmarks", list);
        QCOMPARE(model.recentFolders().size(), std::size_t(2));
        list.emplace_back("/not/a/dictionary");
        defaults.set("RecentFolderBookmarks", list);
        QVERIFY(model.recentFolders().empty());
        // Opening a folder writes a fresh list, so a spoiled one lasts no longer than this. The
        // entries it held are lost.
        model.open(shoot);
        QCOMPARE(model.recentFolders(), (std::vector<RecentFolder>{{shoot, true}}));
        QCOMPARE(model.accessed(), std::optional(shoot));

        model.open(fixture.place / "missing"); // no bookmark can be made: not remembered
        QCOMPARE(model.recentFolders().size(), std::size_t(1));
    }

    void copyDestinationIsRememberedAsABookmark() {
        Fixture fixture(true);
        const auto& services = fixture.model.services();
        const auto drive = fixture.folder("media/BACKUP");
        fixture.fakes.volumes->mount("BACKUP-UUID", drive);
        const auto picks = fixture.folder("media/BACKUP/Picks");
        QCOMPARE(SelvoApp::CopyDestination::remembered(services), std::nullopt);
        SelvoApp::CopyDestination::remember(picks, services);
        QCOMPARE(SelvoApp::CopyDestination::accessed(), std::optional(picks));
        const auto first = services.defaults->data("HandoffDestinationBookmark");
        QVERIFY(first.has_value());
        QCOMPARE(SelvoApp::CopyDestination::remembered(services), std::optional(picks));
        // Resolving a bookmark that is still current leaves the stored bytes as they were.
        QCOMPARE(services.defaults->data("HandoffDestinationBookmark"), first);

        // Mounted elsewhere: found, and the stale bookmark is replaced by its renewed form.
        const auto moved = fixture.place / "media/BACKUP 1";
        std::filesystem::rename(drive, moved);
        fixture.fakes.volumes->mount("BACKUP-UUID", moved);
        // Asking for the destination is more than a read: it can store a renewed bookmark, and it
        // moves the access to the folder found.
        QCOMPARE(SelvoApp::CopyDestination::remembered(services), std::optional(moved / "Picks"));
        QCOMPARE(SelvoApp::CopyDestination::accessed(), std::optional(moved / "Picks"));
        const auto renewed = services.defaults->data("HandoffDestinationBookmark");
        QVERIFY(renewed != first);

        // Gone: nothing, and the bookmark stays.
        std::filesystem::remove_all(moved);
        QCOMPARE(SelvoApp::CopyDestination::remembered(services), std::nullopt);
        QCOMPARE(services.defaults->data("HandoffDestinationBookmark"), renewed);
        SelvoApp::CopyDestination::remember(fixture.place / "missing", services); // nothing to bookmark
        // A destination that cannot be bookmarked does not erase the earlier one.
        QCOMPARE(services.defaults->data("HandoffDestinationBookmark"), renewed);
    }

    void askingForTheWholeFolder() {
        ModelSupport::FakeFolderChooser chooser;
        // These paths need not exist, since the fake chooser only records the request and returns
        // this answer.
        chooser.answer = "/media/CARD/DCIM";
        const auto chosen = SelvoApp::FolderAccess::askForFolder("/media/CARD/DCIM/IMG_1.JPG", chooser);
        QCOMPARE(chosen, std::optional<std::filesystem::path>("/media/CARD/DCIM"));
        QCOMPARE(chooser.requests.size(), std::size_t(1));
        const auto& request = chooser.requests.front();
        QCOMPARE(request.message, QString("To show IMG_1.JPG with the other photos in its folder, Selvo needs the "
                                          "whole folder. Choose Open to allow it."));
        QCOMPARE(request.prompt, QString("Open"));
        // The panel starts in the folder that holds the photo, so the user has only to confirm.
        QCOMPARE(request.startFolder, std::filesystem::path("/media/CARD/DCIM"));
        // No answer stands for a cancelled panel, and the caller then gets no folder.
        chooser.answer.reset();
        QCOMPARE(SelvoApp::FolderAccess::askForFolder("/x/y.jpg", chooser), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(FolderAccessTest)
#include "FolderAccessTest.moc"
