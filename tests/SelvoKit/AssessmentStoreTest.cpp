/*
 * Exercises the store that keeps check results per picture in a JSON file. Results are set in
 * memory under the picture's path, reach the disk only through save, and are read when a store is
 * opened. save returns an error code, so a false value means success throughout. Saving also
 * merges with what the file holds by then, which lets several stores share one folder. Content
 * that cannot be decoded is kept under a second name, while a file that cannot be read at all
 * blocks the save.
 */
#include "SelvoKit/AssessmentStore.h"

#include "SelvoKit/Catalog.h"

#include "support/Files.h"
#include "support/PermissionsEnforced.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <limits>
#include <thread>

using namespace SelvoKit;

namespace {

// The paths are built from root and from each other, and members are initialised in the order
// declared, so root has to stay first and catalogs before the two files. Only paths are made here:
// a test that needs the catalogs folder beforehand creates it itself.
struct Place {
    TestSupport::TempDir root;
    std::filesystem::path folder = root / "Shoot";
    std::filesystem::path catalogs = root / "Catalogs";
    std::filesystem::path file = catalogs / (Catalog::key(folder) + ".checks.json");
    std::filesystem::path setAside = catalogs / (Catalog::key(folder) + ".checks 2.json");
};

} // namespace

TEST(AssessmentStore, KeepsResultsInTheFolderKeysFile) {
    Place place;
    {
        AssessmentStore store(place.folder, place.catalogs);
        EXPECT_TRUE(store.results().empty());
        // Looking up a path without a result gives nullopt and must not add an entry.
        EXPECT_EQ(store["DCIM/IMG_1"], std::nullopt);
        store.set({10, 1, 0, 0.5}, "DCIM/IMG_1");
        store.set({20, 0, 0, std::nullopt}, "IMG_2");
        store.set({30, 2, 1, 0.25}, "DCIM/IMG_1"); // replaces
        EXPECT_FALSE(std::filesystem::exists(place.file)); // nothing written before the save
        EXPECT_FALSE(store.save());
    }
    const auto json = nlohmann::json::parse(TestSupport::fileText(place.file));
    EXPECT_EQ(json.at("version"), 2);
    // A missing quality is left out of the file, not written as null.
    EXPECT_FALSE(json.at("results").at("IMG_2").contains("faceQuality"));

    AssessmentStore reopened(place.folder, place.catalogs);
    EXPECT_EQ(reopened.results(), (AssessmentMap{{"DCIM/IMG_1", {30, 2, 1, 0.25}}, {"IMG_2", {20, 0, 0, std::nullopt}}}));
    EXPECT_EQ(reopened["IMG_2"], (Assessment{20, 0, 0, std::nullopt}));
}

TEST(AssessmentStore, ReadsOnlyItsOwnVersionAndKeepsFilesItCannotDecode) {
    const std::string good = R"({"sharpness":1,"faces":0,"eyesClosed":0})";
    struct Case {
        std::string text;
        std::size_t results;
        bool setAside;
    };
    // Another version, older or newer, yields no results and is replaced without a copy. A file
    // that claims version 2, or states no readable version, but does not decode is set aside. One
    // bad entry is enough: with a valid a and a b of 2.5 faces, not even a is taken. The escaped
    // slash in the first text is plain JSON for the key a/b.
    const Case cases[] = {
        {R"({"results":{"a\/b":)" + good + R"(},"version":2,"note":"x"})", 1, false},
        {R"({"version":1,"results":{"a":)" + good + "}}", 0, false},
        {R"({"version":3})", 0, false},
        {R"({"version":2})", 0, true},
        {R"({"version":"2","results":{}})", 0, true},
        {R"({"version":2,"results":[]})", 0, true},
        {R"({"version":2,"results":{"a":)" + good + R"(,"b":{"sharpness":1,"faces":2.5,"eyesClosed":0}}})", 0, true},
        {"{\"version\":2,\"res", 0, true},
        {"", 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Place place;
        std::filesystem::create_directories(place.catalogs);
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the store opens the file.
        std::ofstream(place.file) << c.text;

        AssessmentStore store(place.folder, place.catalogs);
        EXPECT_EQ(store.results().size(), c.results);
        store.set({5, 1, 1, std::nullopt}, "new");
        EXPECT_FALSE(store.save());
        EXPECT_EQ(nlohmann::json::parse(TestSupport::fileText(place.file)).at("version"), 2);
        EXPECT_EQ(std::filesystem::exists(place.setAside), c.setAside);
        if (c.setAside) {
            // The copy must hold the original text unchanged, even when that text is empty or cut
            // off.
            EXPECT_EQ(TestSupport::fileText(place.setAside), c.text);
        }
    }
}

TEST(AssessmentStore, SavedFileStaysReadableWhateverTheNumbers) {
    Place place;
    AssessmentStore store(place.folder, place.catalogs);
    // JSON has no NaN, and the library would write null for it. Sharpness therefore becomes 0 and
    // the quality is dropped, since one undecodable entry would cost the whole file.
    store.set({std::numeric_limits<double>::quiet_NaN(), 1, 0, std::numeric_limits<double>::quiet_NaN()}, "a");
    ASSERT_FALSE(store.save());
    EXPECT_EQ(AssessmentStore(place.folder, place.catalogs)["a"], (Assessment{0, 1, 0, std::nullopt}));
}

TEST(AssessmentStore, FailedSaveKeepsResultsInMemory) {
    Place place;
    // A plain file occupies the folder's path, so the folder cannot be created and the save has to
    // fail.
    place.root.write("Catalogs", "a file where the folder should be");
    AssessmentStore store(place.folder, place.catalogs);
    store.set({1, 0, 0, std::nullopt}, "a");
    EXPECT_TRUE(store.save());
    EXPECT_EQ(store.results().size(), 1u);
}

TEST(AssessmentStore, WorkersAddWhileSaving) {
    Place place;
    AssessmentStore store(place.folder, place.catalogs);
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w) {
        workers.emplace_back([&, w] {
            for (int i = 0; i < 50; ++i) {
                store.set({double(i), 0, 0, std::nullopt}, std::to_string(w) + "/" + std::to_string(i));
                // Each worker saves at i = 0, 10, 20, 30 and 40, so saves overlap with other
                // workers' sets and saves. Their outcome is not checked here; the save after the
                // joins writes whatever came later. The keys are distinct, so 4 * 50 results must
                // remain.
                if (i % 10 == 0) store.save();
            }
        });
    }
    for (auto& worker : workers) worker.join();
    ASSERT_FALSE(store.save());
    EXPECT_EQ(AssessmentStore(place.folder, place.catalogs).results().size(), 200u);
}

TEST(AssessmentStore, TwoCopiesCheckingOneFolderKeepEachOthersResults) {
    Place place;
    AssessmentStore first(place.folder, place.catalogs);
    // Both stores are opened before any file exists, so neither can know the other's results from
    // its first read. Only merging during save can bring them together.
    AssessmentStore second(place.folder, place.catalogs);
    first.set({1, 0, 0, std::nullopt}, "a");
    second.set({2, 0, 0, std::nullopt}, "b");
    second.set({3, 0, 0, std::nullopt}, "a");
    EXPECT_FALSE(second.save());
    EXPECT_FALSE(first.save()); // its own result for a wins; b stays
    EXPECT_EQ(AssessmentStore(place.folder, place.catalogs).results(),
              (AssessmentMap{{"a", {1, 0, 0, std::nullopt}}, {"b", {2, 0, 0, std::nullopt}}}));
}

TEST(AssessmentStore, AFileThatCannotBeReadIsNeitherSetAsideNorReplaced) {
    Place place;
    {
        AssessmentStore store(place.folder, place.catalogs);
        store.set({1, 0, 0, std::nullopt}, "a");
        ASSERT_FALSE(store.save());
    }
    const std::string intact = TestSupport::fileText(place.file);
    std::filesystem::permissions(place.file, std::filesystem::perms::none);
    {
        const TestSupport::PermissionsEnforced enforced;
        // A process that may override file permissions would read the file anyway, and the test
        // would prove nothing.
        if (!enforced.holds()) GTEST_SKIP() << "cannot drop the capabilities that override permissions";
        AssessmentStore store(place.folder, place.catalogs);
        // Opening reports no failure: the store just starts empty, and the error appears at the
        // save.
        EXPECT_TRUE(store.results().empty());
        store.set({2, 0, 0, std::nullopt}, "b");
        // Replacing the file now would wipe out the result for a, which this store never saw.
        EXPECT_EQ(store.save(), std::errc::permission_denied);
        std::filesystem::permissions(place.file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        EXPECT_EQ(TestSupport::fileText(place.file), intact);
        // The same store recovers once the file is readable: this save picks up a from the disk
        // and adds b, which makes the two results counted below.
        EXPECT_FALSE(store.save());
    }
    EXPECT_FALSE(std::filesystem::exists(place.setAside));
    EXPECT_EQ(AssessmentStore(place.folder, place.catalogs).results().size(), 2u);
}
