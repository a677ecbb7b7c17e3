/*
 * Checks what a shot derives from its file list and id: the RAW and rendered file, the one to
 * display, whether it is a pair, its kinds and its name. It also covers the default values,
 * equality and hashing.
 */
#include "SelvoKit/Shot.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using SelvoKit::Shot;

namespace {

struct FilesCase {
    std::vector<std::string> files;
    std::optional<std::string> raw;
    std::optional<std::string> rendered;
    std::string displayFile;
    bool isPair;
    std::string kinds;
};

} // namespace

TEST(Shot, FileRolesFollowTheExtensionSets) {
    // The rendered file is displayed when there is one, otherwise the RAW. A pair needs one of
    // each, so HEIC with JPG is not a pair. Extensions count in any case and are shown in
    // capitals, in file order: .Cr3 gives "CR3".
    const FilesCase cases[] = {
        {{"/c/IMG_2.JPG"}, std::nullopt, "/c/IMG_2.JPG", "/c/IMG_2.JPG", false, "JPG"},
        {{"/c/IMG_3.ARW"}, "/c/IMG_3.ARW", std::nullopt, "/c/IMG_3.ARW", false, "ARW"},
        {{"/c/IMG_4.Cr3"}, "/c/IMG_4.Cr3", std::nullopt, "/c/IMG_4.Cr3", false, "CR3"},
        {{"/c/A.CR3", "/c/A.JPG"}, "/c/A.CR3", "/c/A.JPG", "/c/A.JPG", true, "CR3 + JPG"},
        {{"/c/A.CR2", "/c/A.DNG", "/c/A.jpeg"}, "/c/A.CR2", "/c/A.jpeg", "/c/A.jpeg", true, "CR2 + DNG + JPEG"},
        {{"/c/A.HEIC", "/c/A.JPG"}, std::nullopt, "/c/A.HEIC", "/c/A.HEIC", false, "HEIC + JPG"},
    };
    for (const auto& c : cases) {
        const Shot shot("A", {c.files.begin(), c.files.end()});
        SCOPED_TRACE(c.kinds);
        EXPECT_EQ(shot.raw(), c.raw ? std::optional<std::filesystem::path>(*c.raw) : std::nullopt);
        EXPECT_EQ(shot.rendered(), c.rendered ? std::optional<std::filesystem::path>(*c.rendered) : std::nullopt);
        EXPECT_EQ(shot.displayFile(), c.displayFile);
        EXPECT_EQ(shot.isPair(), c.isPair);
        EXPECT_EQ(shot.kinds(), c.kinds);
    }
}

TEST(Shot, NameIsTheLastComponentOfTheID) {
    EXPECT_EQ(Shot("Day 1/Card A/DSC_0042", {"/x.JPG"}).name(), "DSC_0042");
    EXPECT_EQ(Shot("DSC_0042", {"/x.JPG"}).name(), "DSC_0042");
}

TEST(Shot, StartsWithDefaultsAndComparesEveryField) {
    Shot a("IMG_1", {"/c/IMG_1.JPG"});
    EXPECT_EQ(a.orientation, 1);
    EXPECT_EQ(a.width, 0);
    EXPECT_FALSE(a.captureDate);
    Shot b = a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::hash<Shot>{}(a), std::hash<Shot>{}(b));
    // A single differing field must break equality. The hashes are not compared here, since
    // unequal shots may share one.
    b.byteSize = 1;
    EXPECT_NE(a, b);
}
