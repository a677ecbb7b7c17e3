/*
 * Exercises the ratings store of a folder: how its file is named, what the JSON holds, and what
 * happens when saving or reading fails. A catalog keeps its ratings in memory and writes them to a
 * file named after a hash of volume and path. The tests therefore mostly write through one
 * `Catalog`, then look at the file or open a second `Catalog` to see what really reached the disk.
 * Several have two or more catalogs work on one file, where a save must merge with what others
 * wrote. Calls that save return an error that tests false on success.
 */
#include "SelvoKit/Catalog.h"

#include "HashKit/HashAlgorithm.h"
#include "support/Files.h"
#include "support/PermissionsEnforced.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <thread>

using SelvoKit::Catalog;
using SelvoKit::Rating;
using SelvoKit::RatingsMap;

namespace {

// Differs from the default rating in stars, flag and label, so losing any one of them on the way
// to disk and back would show.
const Rating threeStarRedPick{3, Rating::Flag::pick, Rating::Label::red};

// Passes no volume lookup, just as the tests give none to their `Catalog` objects, so both arrive
// at the same file name.
std::filesystem::path catalogFile(const std::filesystem::path& store, const std::filesystem::path& folder) {
    return store / (Catalog::key(folder) + ".json");
}

// Gives the same volume for any path. The lambda captures copies, because it is used after the
// arguments of this call are gone.
Catalog::VolumeLookup volume(std::optional<std::string> uuid, std::optional<std::filesystem::path> root) {
    return [=](const std::filesystem::path&) { return SelvoKit::Volume{uuid, root}; };
}

// The key is the first 12 bytes of the SHA-256 digest of "volume|path".
std::string sha256Key(const std::string& text) {
    return HashKit::hash(HashKit::HashAlgorithm::sha256,
                         {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()})
        .substr(0, 24);
}

} // namespace

TEST(CatalogKey, FollowsTheVolumeAcrossMountPoints) {
    // `card` and `remounted` share a UUID under different mount points, while `otherCard` has the
    // mount point of `card` but another UUID. The key has to follow the UUID.
    const auto card = volume("3A5C-90F1", "/media/user/EOS DIGITAL");
    const auto remounted = volume("3A5C-90F1", "/media/user/EOS DIGITAL1");
    const auto otherCard = volume("0000-1111", "/media/user/EOS DIGITAL");
    const auto startUp = volume("6f0e1c2a-0000-4000-8000-00000000abcd", "/");
    const auto memory = volume(std::nullopt, "/tmp");
    const auto unknown = [](const std::filesystem::path&) { return std::optional<SelvoKit::Volume>(); };

    EXPECT_EQ(Catalog::key("/media/user/EOS DIGITAL/DCIM", card),
              Catalog::key("/media/user/EOS DIGITAL1/DCIM", remounted));
    EXPECT_NE(Catalog::key("/media/user/EOS DIGITAL/DCIM", card), Catalog::key("/media/user/EOS DIGITAL/DCIM", otherCard));

    struct Case {
        std::filesystem::path folder;
        Catalog::VolumeLookup lookUp;
        std::string keyedText;
    };
    // The mount point is cut off the folder only where whole path components match: "EOS DIGITALX"
    // begins with the same letters but lies outside the volume and keeps its full path. The mount
    // point itself leaves nothing after the bar. For the root "/" the path keeps its leading
    // slash. Dots and a trailing slash are resolved first, so different spellings of one folder
    // share a key.
    const Case cases[] = {
        {"/media/user/EOS DIGITAL/DCIM/100CANON", card, "3A5C-90F1|/DCIM/100CANON"},
        {"/media/user/EOS DIGITAL/DCIM/./100CANON/", card, "3A5C-90F1|/DCIM/100CANON"},
        {"/media/user/EOS DIGITAL", card, "3A5C-90F1|"},
        {"/media/user/EOS DIGITALX/a", card, "3A5C-90F1|/media/user/EOS DIGITALX/a"},
        {"/home/user/Shoot", startUp, "6f0e1c2a-0000-4000-8000-00000000abcd|/home/user/Shoot"},
        {"/home/user/Shoot/../Shoot", startUp, "6f0e1c2a-0000-4000-8000-00000000abcd|/home/user/Shoot"},
        // Without a UUID the whole path stays, so two memory volumes never share keys.
        {"/tmp/shoot", memory, "local|/tmp/shoot"},
        {"/no/such/folder", unknown, "local|/no/such/folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        const auto key = Catalog::key(c.folder, c.lookUp);
        EXPECT_EQ(key, sha256Key(c.keyedText));
        EXPECT_EQ(key.size(), 24U);
        EXPECT_EQ(key.find_first_not_of("0123456789abcdef"), std::string::npos);
    }
}

TEST(CatalogKey, OfAMissingFolderIsLocalWithTheFullPath) {
    EXPECT_EQ(Catalog::key("/no/such/folder/"), sha256Key("local|/no/such/folder"));
}

TEST(Catalog, DefaultDirectoryFollowsXDGDataHome) {
    const auto restore = [](const char* name, const char* value) {
        // A null value means the variable was not set before, which differs from being set to an
        // empty text.
        if (value) ::setenv(name, value, 1); else ::unsetenv(name);
    };
    const char* savedData = std::getenv("XDG_DATA_HOME");
    const char* savedHome = std::getenv("HOME");
    // The values are copied because later `setenv` calls may invalidate the pointers from
    // `getenv`. After this the pointers serve only to tell set from unset.
    const std::string data = savedData ? savedData : "", home = savedHome ? savedHome : "";

    ::setenv("XDG_DATA_HOME", "/data/home", 1);
    EXPECT_EQ(Catalog::defaultDirectory(), "/data/home/Lumivex Selvo/Catalogs");
    ::setenv("XDG_DATA_HOME", "relative/data", 1);
    ::setenv("HOME", "/home/someone", 1);
    // A relative `XDG_DATA_HOME` is ignored, and the default below `HOME` takes over.
    EXPECT_EQ(Catalog::defaultDirectory(), "/home/someone/.local/share/Lumivex Selvo/Catalogs");
    // The checks above are `EXPECT`, not `ASSERT`, so a mismatch does not leave the changed
    // environment to later tests.
    restore("XDG_DATA_HOME", savedData ? data.c_str() : nullptr);
    restore("HOME", savedHome ? home.c_str() : nullptr);
}

TEST(Catalog, KeepsRatingsAcrossInstances) {
    TestSupport::TempDir store;
    const std::filesystem::path folder = store / "Card/DCIM";
    {
        Catalog catalog(folder, store / "Catalogs");
        EXPECT_TRUE(catalog.ratings().empty());
        // Opening a catalog must not create its file; the first `set` does.
        EXPECT_FALSE(std::filesystem::exists(catalogFile(store / "Catalogs", folder)));
        EXPECT_FALSE(catalog.set(threeStarRedPick, "100CANON/IMG_0001"));
        EXPECT_FALSE(catalog.set(Rating{1, Rating::Flag::none, Rating::Label::none}, "IMG_2"));
        EXPECT_FALSE(catalog.set(Rating{}, "IMG_2")); // removes
        EXPECT_FALSE(catalog.set(Rating{}, "IMG_3")); // nothing to remove, written all the same
    }
    const auto file = catalogFile(store / "Catalogs", folder);
    const std::string text = TestSupport::fileText(file);
    // The file also contains the folder's path, so this relies on a temporary directory without
    // spaces in its name.
    EXPECT_EQ(text.find(' '), std::string::npos);
    EXPECT_NE(text.find(R"("100CANON\/IMG_0001")"), std::string::npos); // slashes escaped
    const auto json = nlohmann::json::parse(text);
    EXPECT_EQ(json.at("version"), 1);
    EXPECT_EQ(json.at("folder"), folder.string());
    EXPECT_EQ(json.at("ratings").size(), 1U);

    const Catalog again(folder, store / "Catalogs");
    EXPECT_EQ(again["100CANON/IMG_0001"], threeStarRedPick);
    // An id without an entry reads as the empty rating, so removed and never rated look alike.
    EXPECT_EQ(again["IMG_2"], Rating{});
    EXPECT_EQ(again.ratings().size(), 1U);
}

TEST(Catalog, AdoptsOnlyWhatItLacks) {
    TestSupport::TempDir store;
    Catalog catalog(store / "shoot", store.path());
    catalog.set(threeStarRedPick, "A");
    const auto file = catalogFile(store.path(), store / "shoot");
    // With the file gone, its return shows whether `adopt` wrote anything.
    std::filesystem::remove(file);

    // "A" already has a rating, which wins over the offered five stars, and the rating for "B" is
    // empty. Neither counts as an addition.
    EXPECT_FALSE(catalog.adopt({{"A", Rating{5, Rating::Flag::none, Rating::Label::none}}, {"B", Rating{}}}));
    EXPECT_FALSE(std::filesystem::exists(file)); // nothing added, nothing written
    EXPECT_EQ(catalog["A"], threeStarRedPick);

    EXPECT_FALSE(catalog.adopt({{"C", Rating{2, Rating::Flag::none, Rating::Label::blue}}}));
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(catalog.ratings().size(), 2U);
}

TEST(Catalog, ReadsFilesOfAnyVersionAndFolderAndClampsStars) {
    TestSupport::TempDir store;
    const auto file = catalogFile(store.path(), store / "shoot");
    // Another version, another folder and an unknown member do not make the file unreadable. The
    // members also come in no particular order.
    store.write(file.filename().string(),
                R"({"ratings":{"Day 1\/A":{"label":"","flag":"none","stars":9},"B":{"stars":-1,"flag":"none","label":""}},)"
                R"("folder":"\/elsewhere","version":2,"extra":true})");
    const Catalog catalog(store / "shoot", store.path());
    // Nine stars come down to 5. The −1 of "B" goes up to 0, which together with no flag and no
    // label leaves nothing worth keeping.
    EXPECT_EQ(catalog["Day 1/A"].stars, 5);
    EXPECT_EQ(catalog.ratings().size(), 1U); // B clamps to the empty rating
}

TEST(Catalog, SetsAnUndecodableFileAsideBeforeReplacingIt) {
    // One bad entry is enough to reject the whole file, as with the unknown label or the missing
    // flag. So is a missing folder, a version given as text, or ratings in an array.
    const char* damaged[] = {
        R"({"version":1,"folder":"\/x","ratings":{"A":{"stars":1,"flag":"none","label":"Orange"}}})",
        R"({"version":1,"folder":"\/x","ratings":{"A":{"stars":1,"label":""}}})",
        R"({"version":1,"ratings":{}})",
        R"({"version":"1","folder":"\/x","ratings":{}})",
        R"({"version":1,"folder":"\/x","ratings":[]})",
        "not json",
        "",
    };
    for (const char* text : damaged) {
        SCOPED_TRACE(text);
        TestSupport::TempDir store;
        const auto file = catalogFile(store.path(), store / "shoot");
        store.write(file.filename().string(), text);
        Catalog catalog(store / "shoot", store.path());
        EXPECT_TRUE(catalog.ratings().empty());
        EXPECT_EQ(TestSupport::fileText(file), text); // reading changes nothing

        EXPECT_FALSE(catalog.set(threeStarRedPick, "B"));
        // The old file keeps its text under the same name with " 2" added, and the new catalog
        // takes over the original name.
        const auto kept = store / (file.stem().string() + " 2.json");
        EXPECT_EQ(TestSupport::fileText(kept), text);
        EXPECT_EQ(Catalog(store / "shoot", store.path())["B"], threeStarRedPick);
        EXPECT_FALSE(catalog.set(threeStarRedPick, "C")); // set aside once only
        EXPECT_FALSE(std::filesystem::exists(store / (file.stem().string() + " 3.json")));
    }
}

TEST(Catalog, ReportsAFailedSaveAndKeepsTheMap) {
    TestSupport::TempDir store;
    store.write("Catalogs", "a file where the folder should be");
    Catalog catalog(store / "shoot", store / "Catalogs");
    EXPECT_TRUE(catalog.set(threeStarRedPick, "A"));
    // The change stays unsaved after the failure, so a plain `save` tries again and reports the
    // error again.
    EXPECT_TRUE(catalog.save());
    EXPECT_EQ(catalog["A"], threeStarRedPick);
}

TEST(Catalog, ConcurrentSavesLeaveTheLatestState) {
    TestSupport::TempDir store;
    Catalog catalog(store / "shoot", store.path());
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // `t` is captured by value because the loop changes it while threads run. The ids are
        // 0–24, 100–124, 200–224 and 300–324, so no thread overwrites another's. Stars run from 1
        // to 5 and never give an empty rating, which would remove the entry; hence exactly 100 at
        // the end.
        threads.emplace_back([&catalog, t] {
            for (int i = 0; i < 25; ++i)
                catalog.set(Rating{i % 5 + 1, Rating::Flag::none, Rating::Label::none}, std::to_string(t * 100 + i));
        });
    }
    for (auto& thread : threads) thread.join();
    const Catalog reread(store / "shoot", store.path());
    EXPECT_EQ(reread.ratings(), catalog.ratings());
    EXPECT_EQ(reread.ratings().size(), 100U);
}

TEST(Catalog, ASaveWritesOnlyWhatIsNotOnDiskYet) {
    TestSupport::TempDir store;
    const auto file = catalogFile(store.path(), store / "shoot");
    Catalog catalog(store / "shoot", store.path());
    // `put` changes only the map in memory, whereas `set` also saves.
    catalog.put(threeStarRedPick, "A");
    catalog.put(Rating{1, Rating::Flag::none, Rating::Label::none}, "B");
    EXPECT_FALSE(std::filesystem::exists(file)); // nothing written before the save
    EXPECT_TRUE(catalog.hasUnsavedChanges());
    EXPECT_FALSE(catalog.save());
    EXPECT_FALSE(catalog.hasUnsavedChanges());
    EXPECT_EQ(Catalog(store / "shoot", store.path()).ratings().size(), 2U);

    // A link keeps the written file's inode taken, so a rewrite shows as another file.
    std::filesystem::create_hard_link(file, store / "written");
    EXPECT_FALSE(catalog.save()); // queued behind the one that wrote everything
    EXPECT_TRUE(std::filesystem::equivalent(file, store / "written"));
    EXPECT_FALSE(catalog.set(Rating{}, "C")); // a change that leaves the map as it was is still written
    // The path now leads to a different file, so a save replaces the old file and does not write
    // into it.
    EXPECT_FALSE(std::filesystem::equivalent(file, store / "written"));
}

TEST(Catalog, TwoCopiesOnOneFolderKeepEachOthersChanges) {
    TestSupport::TempDir store;
    const auto folder = store / "shoot";
    const Rating one{1, Rating::Flag::none, Rating::Label::none};
    const Rating five{5, Rating::Flag::none, Rating::Label::none};
    Catalog(folder, store.path()).set(one, "IMG_0003");
    // Both catalogs are opened while the file holds only "IMG_0003", so each starts from a state
    // the other will make outdated.
    Catalog first(folder, store.path());
    Catalog second(folder, store.path());

    EXPECT_FALSE(second.set(threeStarRedPick, "IMG_0001"));
    EXPECT_FALSE(second.set(Rating{}, "IMG_0003")); // the second takes a rating away
    // `first` still has "IMG_0003" in memory. Its save must apply just its own change to what is
    // on disk; writing out its whole map would bring the removed rating back and lose "IMG_0001".
    EXPECT_FALSE(first.set(one, "IMG_0002"));
    const RatingsMap both{{"IMG_0001", threeStarRedPick}, {"IMG_0002", one}};
    EXPECT_EQ(Catalog(folder, store.path()).ratings(), both);
    EXPECT_EQ(first.ratings(), both);

    // Reading again takes in what the other wrote and keeps what is not saved yet on top.
    first.put(five, "IMG_0001");
    EXPECT_FALSE(second.set(one, "IMG_0004"));
    first.reload();
    // "IMG_0001" has three stars on disk and an unsaved five in memory, and the unsaved one wins.
    // "IMG_0004" comes from the file.
    EXPECT_EQ(first.ratings(), (RatingsMap{{"IMG_0001", five}, {"IMG_0002", one}, {"IMG_0004", one}}));
    EXPECT_TRUE(first.hasUnsavedChanges());
    EXPECT_FALSE(first.save());
    EXPECT_EQ(Catalog(folder, store.path()).ratings(), first.ratings());
}

TEST(Catalog, CopiesSavingAtTheSameTimeLoseNothing) {
    TestSupport::TempDir store;
    std::vector<std::thread> copies;
    for (int c = 0; c < 4; ++c) {
        copies.emplace_back([&store, c] {
            // Each thread has a `Catalog` of its own, so a lock inside one object would not keep
            // these saves apart.
            Catalog catalog(store / "shoot", store.path());
            for (int i = 0; i < 25; ++i)
                catalog.set(Rating{i % 5 + 1, Rating::Flag::none, Rating::Label::none}, std::to_string(c * 100 + i));
        });
    }
    for (auto& copy : copies) copy.join();
    EXPECT_EQ(Catalog(store / "shoot", store.path()).ratings().size(), 100U);
}

TEST(Catalog, AFileThatCannotBeReadIsNeitherSetAsideNorReplaced) {
    TestSupport::TempDir store;
    const auto folder = store / "shoot";
    const auto file = catalogFile(store.path(), folder);
    Catalog(folder, store.path()).set(threeStarRedPick, "A");
    const std::string intact = TestSupport::fileText(file);
    std::filesystem::permissions(file, std::filesystem::perms::none);
    {
        // A process with overriding capabilities could read the file despite its permissions, so
        // the test holds only while they are dropped.
        const TestSupport::PermissionsEnforced enforced;
        if (!enforced.holds()) GTEST_SKIP() << "cannot drop the capabilities that override permissions";
        Catalog catalog(folder, store.path());
        EXPECT_TRUE(catalog.ratings().empty());
        EXPECT_EQ(catalog.readError(), std::errc::permission_denied);
        // The file may hold ratings the catalog has not seen, so `set` must refuse to write over
        // them. The new rating waits in memory.
        EXPECT_EQ(catalog.set(Rating{2, Rating::Flag::none, Rating::Label::none}, "B"), std::errc::permission_denied);
        EXPECT_TRUE(catalog.hasUnsavedChanges());

        std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        EXPECT_EQ(TestSupport::fileText(file), intact);
        // The save reads the file again before writing, which is how "A" joins "B" in the result
        // checked at the end.
        EXPECT_FALSE(catalog.save()); // readable again: the file's ratings and the new one together
        EXPECT_FALSE(catalog.readError());
    }
    EXPECT_FALSE(std::filesystem::exists(store / (file.stem().string() + " 2.json")));
    EXPECT_EQ(Catalog(folder, store.path()).ratings(),
              (RatingsMap{{"A", threeStarRedPick}, {"B", Rating{2, Rating::Flag::none, Rating::Label::none}}}));
}
