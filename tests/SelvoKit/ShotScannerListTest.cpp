/*
 * Checks how a folder of photos becomes a list of shots: which files belong together, which are
 * left out, and in what order shots and their files come. The files are created empty, since
 * grouping goes by path alone. Results are reduced to ids and relative paths so that whole
 * listings can be compared at once. Later tests turn to large folders, differently spelled paths,
 * links, names that are not UTF-8 and folders that cannot be read.
 */
#include "SelvoKit/ShotScanner.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace ShotScanner = SelvoKit::ShotScanner;

namespace {

struct Listed {
    std::string id;
    std::vector<std::string> files; // relative to the folder

    // Compares the files in order, so a RAW file listed after its twin counts as a failure.
    bool operator==(const Listed&) const = default;
};

// GoogleTest uses this to print a listing when a comparison fails. It has to be in the same
// namespace as Listed to be found.
std::ostream& operator<<(std::ostream& out, const Listed& shot) {
    out << shot.id << " [";
    for (const auto& file : shot.files) out << file << ";";
    return out << "]";
}

std::vector<Listed> listed(const std::filesystem::path& folder, const std::filesystem::path& root) {
    std::vector<Listed> result;
    for (const auto& shot : ShotScanner::list(folder)) {
        Listed entry{shot.id, {}};
        // Works on the path text alone, so a symbolic link keeps its own name instead of turning
        // into its target's.
        for (const auto& file : shot.files) entry.files.push_back(file.lexically_relative(root).string());
        result.push_back(entry);
    }
    return result;
}

// The result holds plain strings relative to the folder, so it stays valid after the temporary
// folder goes out of scope.
std::vector<Listed> listedFiles(const std::vector<std::string>& files) {
    TestSupport::TempDir folder;
    for (const auto& file : files) folder.write(file, "");
    return listed(folder.path(), folder.path());
}

} // namespace

// Needs a file system that tells upper from lower case; elsewhere IMG_1.JPG and img_1.jpg would be
// one file and the cases that keep them apart could not be set up.
TEST(ShotScannerList, GroupsFilesIntoShots) {
    struct Case {
        const char* what;
        std::vector<std::string> files;
        std::vector<Listed> shots;
    };
    // RAW files come first and the shot takes its id from the first file, so img_0001.CR3 with
    // IMG_0001.JPG is named img_0001. Case is ignored only to join a RAW file to a rendered one,
    // and an exact spelling wins over that. Within a kind, files sort by code point: "jpeg" comes
    // before "jpg" because e precedes g. Shots sort by number and without regard to case, giving
    // IMG_2, img_3, IMG_10. Only the exact folder name Rejected is skipped, at any depth, so
    // "rejected" and "Rejected photos" are listed.
    const Case cases[] = {
        {"RAW and its twin", {"IMG_0001.JPG", "IMG_0001.CR3"}, {{"IMG_0001", {"IMG_0001.CR3", "IMG_0001.JPG"}}}},
        {"twins in other case", {"IMG_0001.JPG", "img_0001.CR3"}, {{"img_0001", {"img_0001.CR3", "IMG_0001.JPG"}}}},
        {"non-ASCII twins in other case", {"Été/IMG_1.JPG", "été/img_1.CR3"},
         {{"été/img_1", {"été/img_1.CR3", "Été/IMG_1.JPG"}}}},
        {"rendered files by code point", {"IMG_1.JPG", "IMG_1.HEIC"}, {{"IMG_1", {"IMG_1.HEIC", "IMG_1.JPG"}}}},
        {"jpeg before jpg", {"A.jpg", "A.jpeg"}, {{"A", {"A.jpeg", "A.jpg"}}}},
        {"last extension only", {"IMG_1.CR3.JPG"}, {{"IMG_1.CR3", {"IMG_1.CR3.JPG"}}}},
        {"two RAW files and a twin", {"B.JPG", "B.DNG", "B.CR2"}, {{"B", {"B.CR2", "B.DNG", "B.JPG"}}}},
        {"names differing only in case stay apart", {"IMG_1.JPG", "img_1.jpg"},
         {{"IMG_1", {"IMG_1.JPG"}}, {"img_1", {"img_1.jpg"}}}},
        {"folders differing only in case stay apart", {"A/IMG_1.JPG", "a/img_1.jpg"},
         {{"A/IMG_1", {"A/IMG_1.JPG"}}, {"a/img_1", {"a/img_1.jpg"}}}},
        {"a RAW file keeps the twin of its exact spelling", {"IMG_1.CR3", "IMG_1.JPG", "img_1.jpg"},
         {{"IMG_1", {"IMG_1.CR3", "IMG_1.JPG"}}, {"img_1", {"img_1.jpg"}}}},
        {"one spelling, two extension cases", {"C.JPG", "C.jpg"}, {{"C", {"C.JPG", "C.jpg"}}}},
        {"other files ignored", {"IMG_1.xmp", "clip.MOV", "notes.txt", "README", "IMG_2.", "D.Jpg"},
         {{"D", {"D.Jpg"}}}},
        {"hidden files", {".DS_Store", "._IMG_1.JPG", ".hidden/IMG_2.JPG", "IMG_3.jpg"}, {{"IMG_3", {"IMG_3.jpg"}}}},
        {"skipped folders", {"Rejected/A.JPG", "x/Rejected/B.JPG", ".Trashes/C.JPG", "rejected/D.JPG",
                             "Rejected photos/E.JPG"},
         {{"Rejected photos/E", {"Rejected photos/E.JPG"}}, {"rejected/D", {"rejected/D.JPG"}}}},
        {"file-browser order", {"IMG_10.JPG", "IMG_2.JPG", "img_3.JPG"},
         {{"IMG_2", {"IMG_2.JPG"}}, {"img_3", {"img_3.JPG"}}, {"IMG_10", {"IMG_10.JPG"}}}},
        {"nested folders", {"DCIM/100CANON/IMG_1.CR3", "DCIM/100CANON/IMG_1.JPG", "DCIM/101CANON/IMG_1.CR3"},
         {{"DCIM/100CANON/IMG_1", {"DCIM/100CANON/IMG_1.CR3", "DCIM/100CANON/IMG_1.JPG"}},
          {"DCIM/101CANON/IMG_1", {"DCIM/101CANON/IMG_1.CR3"}}}},
        {"no photos", {"IMG_1.xmp"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(listedFiles(c.files), c.shots);
    }
}

TEST(ShotScannerList, ListsAShootOfThousandsInOrder) {
    TestSupport::TempDir folder;
    constexpr int count = 3000;
    // Written from the highest number down, so creation order cannot pass for sorted order. Every
    // third photo also gets a RAW file in the other case, which must join its twin: 4000 files,
    // but 3000 shots.
    for (int n = count; n >= 1; --n) {
        folder.write("DCIM/IMG_" + std::to_string(n) + ".JPG", "");
        if (n % 3 == 0) folder.write("DCIM/img_" + std::to_string(n) + ".cr3", "");
    }
    const auto shots = ShotScanner::list(folder.path());
    ASSERT_EQ(shots.size(), std::size_t(count));
    for (int n = 1; n <= count; ++n) {
        // Number n has to stand at index n - 1. The numbers are not padded, so plain text order
        // would put IMG_10 before IMG_2 and fail here.
        const auto& shot = shots[std::size_t(n - 1)];
        const std::string number = std::to_string(n);
        if (n % 3 == 0) {
            ASSERT_EQ(shot.id, "DCIM/img_" + number);
            ASSERT_EQ(shot.files, (std::vector<std::filesystem::path>{folder / ("DCIM/img_" + number + ".cr3"),
                                                                      folder / ("DCIM/IMG_" + number + ".JPG")}));
        } else {
            ASSERT_EQ(shot.id, "DCIM/IMG_" + number);
            ASSERT_EQ(shot.files, std::vector<std::filesystem::path>{folder / ("DCIM/IMG_" + number + ".JPG")});
        }
    }
}

TEST(ShotScannerList, GivesTheSameIDsForAnySpellingOfTheFolder) {
    TestSupport::TempDir folder;
    folder.write("Card/DCIM/IMG_1.JPG", "");
    // All four name the same folder. The id must not pick up parts such as "." or "..", and as
    // paths compare part by part, the file paths have to come back without them too.
    for (const auto& spelling : {folder / "Card", folder / "Card/", folder / "Card/./DCIM/..", folder / "./Card"}) {
        SCOPED_TRACE(spelling);
        const auto shots = ShotScanner::list(spelling);
        ASSERT_EQ(shots.size(), 1U);
        EXPECT_EQ(shots[0].id, "DCIM/IMG_1");
        EXPECT_EQ(shots[0].files[0], folder / "Card/DCIM/IMG_1.JPG");
    }
}

TEST(ShotScannerList, PassesOverLinksOddNamesAndMissingFolders) {
    TestSupport::TempDir folder;
    folder.write("shoot/IMG_1.JPG", "");
    folder.write("elsewhere/IMG_9.JPG", "");
    folder.write("shoot/\xff\xfe.JPG", "");   // not UTF-8
    folder.write("shoot/\xc3/IMG_8.JPG", ""); // a folder whose name is not UTF-8
    std::filesystem::create_directory_symlink(folder / "elsewhere", folder / "shoot/link");
    // Links to files and to folders are treated differently: this one is listed under its own
    // name, IMG_7, while the linked folder above is not entered, so IMG_9 does not appear.
    std::filesystem::create_symlink(folder / "elsewhere/IMG_9.JPG", folder / "shoot/IMG_7.JPG");
    EXPECT_EQ(listed(folder / "shoot", folder / "shoot"),
              (std::vector<Listed>{{"IMG_1", {"IMG_1.JPG"}}, {"IMG_7", {"IMG_7.JPG"}}}));

    // A path that cannot be listed gives an empty result, not an exception.
    EXPECT_TRUE(ShotScanner::list(folder / "missing").empty());
    EXPECT_TRUE(ShotScanner::list(folder / "shoot/IMG_1.JPG").empty()); // a file, not a folder
}

// Such photos cannot become shots, as their ids would not be UTF-8, so the listing reports how
// many it left out.
TEST(ShotScannerList, CountsThePhotosWhosePathIsNotUTF8) {
    struct Case {
        const char* what;
        std::vector<std::string> files;
        std::size_t unreadable;
        std::size_t shots;
    };
    // The count is of files, not shots: a RAW file and its twin in a Latin-1 folder make 2. Only
    // files that would otherwise be listed count, so hidden files, skipped folders and unknown
    // extensions add nothing, and "JP\xc9" is not a photo extension.
    const Case cases[] = {
        {"a Latin-1 name", {"caf\xe9.jpg", "IMG_1.JPG"}, 1, 1},
        {"photos in a folder with a Latin-1 name", {"\xc9t\xe9/IMG_1.CR3", "\xc9t\xe9/IMG_1.JPG", "IMG_2.JPG"}, 2, 1},
        {"a Latin-1 extension", {"IMG_1.JP\xc9"}, 0, 0},
        {"other files", {"caf\xe9.txt", "caf\xe9.xmp", "\xff"}, 0, 0},
        {"hidden", {".caf\xe9.jpg"}, 0, 0},
        {"in a skipped folder", {"Rejected/caf\xe9.jpg"}, 0, 0},
        {"UTF-8 names", {"caf\xc3\xa9.jpg"}, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestSupport::TempDir folder;
        for (const auto& file : c.files) folder.write(file, "");
        const auto listing = ShotScanner::listing(folder.path());
        EXPECT_EQ(listing.unreadableNames, c.unreadable);
        EXPECT_EQ(listing.shots.size(), c.shots);
    }
}

TEST(ShotScannerList, GoesOnPastAnUnreadableFolder) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not stop root from reading a folder";
    TestSupport::TempDir folder;
    folder.write("shoot/locked/IMG_1.JPG", "");
    folder.write("shoot/open/IMG_2.JPG", "");
    ::chmod((folder / "shoot/locked").c_str(), 0);
    // Runs while the folder is locked. The permissions are put back before any assertion, because
    // a failed ASSERT leaves the test at once and the locked folder would hinder the clean-up.
    const auto shots = ShotScanner::list(folder / "shoot");
    ::chmod((folder / "shoot/locked").c_str(), 0755);
    ASSERT_EQ(shots.size(), 1U);
    EXPECT_EQ(shots[0].id, "open/IMG_2");
}
