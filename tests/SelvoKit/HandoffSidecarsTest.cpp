/*
 * Checks that ratings reach XMP sidecar files and that a target folder can be tested for writing.
 * The sidecar tests build shots and files in a scratch shoot, pass them to writeSidecars with a
 * ratings map keyed by the same names as the shots, then compare the returned count and read the
 * files back from disk. Sidecars go beside the RAW files, into a mirror folder, or beside placed
 * copies, depending on the arguments. The last two tests cover canWrite and probeName on a
 * read-only volume and an ordinary folder.
 */
#include "SelvoKit/HandoffCanWrite.h"
#include "SelvoKit/HandoffSidecars.h"
#include "SelvoKit/XMPSidecar.h"
#include "SelvoKit/XMPSidecarFailure.h"

#include "HandoffShoot.h"
#include "support/Files.h"
#include "support/ScratchVolume.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cctype>

namespace Handoff = SelvoKit::Handoff;
namespace XMPSidecar = SelvoKit::XMPSidecar;
using SelvoKit::Rating;
using SelvoKit::Shot;

namespace {

// Carries a flag and a label besides the number, so the read-backs compare more than a star count.
const Rating picked{3, Rating::Flag::pick, Rating::Label::red};

} // namespace

TEST(HandoffSidecars, BesideEveryRAWFileThatIsRatedOrHasOne) {
    HandoffShoot shoot;
    const std::vector<Shot> shots{
        shoot.shot("Day 1/IMG_1", {"Day 1/IMG_1.CR3", "Day 1/IMG_1.JPG"}), // rated pair
        shoot.shot("IMG_2", {"IMG_2.JPG"}),                                 // rated, no RAW
        shoot.shot("IMG_3", {"IMG_3.NEF"}),                                 // unrated, with a sidecar
        shoot.shot("IMG_4", {"IMG_4.NEF"}),                                 // unrated, none
    };
    // Must exist before the call: this file alone brings the unrated IMG_3 into the count.
    const auto editorSidecar = shoot.write("IMG_3.xmp", XMPSidecar::fresh(Rating{4}));
    const SelvoKit::RatingsMap ratings{{"Day 1/IMG_1", picked}, {"IMG_2", picked}};
    // The two are IMG_1.xmp and IMG_3.xmp; a rating without a RAW file adds nothing, nor does a
    // RAW file with neither rating nor sidecar.
    EXPECT_EQ(Handoff::writeSidecars(shots, ratings), 2);
    EXPECT_EQ(XMPSidecar::read(shoot.root / "Day 1/IMG_1.xmp"), picked);
    EXPECT_FALSE(std::filesystem::exists(shoot.root / "IMG_2.xmp"));
    EXPECT_EQ(XMPSidecar::read(editorSidecar), Rating{}) << "the empty rating replaces the marks";
    EXPECT_FALSE(std::filesystem::exists(shoot.root / "IMG_4.xmp"));
}

TEST(HandoffSidecars, ASidecarThatCannotTakeItsRatingStopsTheStepBeforeAnythingIsWritten) {
    HandoffShoot shoot;
    const std::vector<Shot> shots{shoot.shot("A", {"A.CR3"}), shoot.shot("B", {"B.CR3"})};
    // The bad sidecar belongs to the second shot, so writing shot by shot without checking all of
    // them first would leave A.xmp behind.
    const auto broken = shoot.write("B.xmp", "<rdf:Description xmp:Rating=\"2\"/>");
    EXPECT_THROW(Handoff::writeSidecars(shots, {{"A", picked}, {"B", picked}}), XMPSidecar::Failure);
    EXPECT_FALSE(std::filesystem::exists(shoot.root / "A.xmp"));
    EXPECT_EQ(TestSupport::fileText(broken), "<rdf:Description xmp:Rating=\"2\"/>");
}

TEST(HandoffSidecars, IntoAMirrorKeepingTheShootsSidecars) {
    HandoffShoot shoot;
    const auto mirror = shoot.dir / "sidecars";
    const std::vector<Shot> shots{shoot.shot("Day 1/IMG_1", {"Day 1/IMG_1.CR3"}), shoot.shot("IMG_2", {"IMG_2.CR3"})};
    // The trailing comment stands for content other than the rating, which must survive the merge
    // into the mirror.
    const std::string editor = XMPSidecar::fresh(Rating{1}) + "<!-- develop settings -->\n";
    const auto shootSidecar = shoot.write("Day 1/IMG_1.xmp", editor);
    // IMG_2 has a sidecar only in the mirror and IMG_1 only in the shoot, so each starting point
    // for a merge is covered.
    const auto mirrorSidecar = shoot.dir.write("sidecars/IMG_2.xmp", XMPSidecar::fresh(Rating{5}));
    const SelvoKit::RatingsMap ratings{{"Day 1/IMG_1", picked}, {"IMG_2", picked}};

    // Paths are kept relative to the shoot's root: Day 1/IMG_1.CR3 there gives Day 1/IMG_1.xmp
    // under the mirror.
    EXPECT_EQ(Handoff::writeSidecars(shots, ratings, shoot.root, mirror), 2);
    EXPECT_EQ(TestSupport::fileText(shootSidecar), editor) << "the shoot's own sidecar is unchanged";
    EXPECT_EQ(XMPSidecar::read(mirror / "Day 1/IMG_1.xmp"), picked);
    EXPECT_NE(TestSupport::fileText(mirror / "Day 1/IMG_1.xmp").find("develop settings"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(mirror / "Day 1/IMG_1.CR3")) << "the RAW file itself is not copied";
    EXPECT_EQ(XMPSidecar::read(mirrorSidecar), picked) << "the mirror's own sidecar is merged";
}

TEST(HandoffSidecars, BesideTheCopiesWhereverThePlacementPutThem) {
    HandoffShoot shoot;
    const auto shot = shoot.shot("IMG_1", {"IMG_1.CR3"});
    // Pairs the source file with a copy of another name; the sidecar has to follow the copy's
    // stem, "IMG_1 2", not the source's.
    const Handoff::Placements placed{{shot.files[0], shoot.destination / "IMG_1 2.CR3"}};
    EXPECT_EQ(Handoff::writeSidecars({shot}, {{"IMG_1", picked}}, shoot.root, shoot.destination, placed), 1);
    EXPECT_EQ(XMPSidecar::read(shoot.destination / "IMG_1 2.xmp"), picked);
    EXPECT_FALSE(std::filesystem::exists(shoot.destination / "IMG_1.xmp"));
}

TEST(HandoffSidecars, ReadOnlyVolumeIsNotWritableAndGetsNoProbe) {
    // A read-only mount refuses writes even to root, whom permission bits would not stop.
    TestSupport::ScratchVolume card(1 << 20, TestSupport::ScratchVolume::Access::readOnly);
    if (!card.mounted()) GTEST_SKIP() << "mounting a tmpfs needs root";
    EXPECT_FALSE(Handoff::canWrite(card.path(), false));
    EXPECT_FALSE(Handoff::canWrite(card.path(), true));
    EXPECT_THROW(XMPSidecar::write(picked, card.path() / "IMG_1.CR3"), std::system_error);
}

TEST(HandoffSidecars, WritableFolderAnswersTrueAndKeepsNoProbe) {
    TestSupport::TempDir folder;
    EXPECT_TRUE(Handoff::canWrite(folder.path(), false));
    EXPECT_TRUE(Handoff::canWrite(folder.path(), true));
    // Checked after both calls, so a probe file left by either would show.
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
    EXPECT_FALSE(Handoff::canWrite(folder / "missing", true));
    EXPECT_TRUE(Handoff::canWrite(folder / "missing", false)) << "a volume that cannot be asked counts as writable";

    const auto name = Handoff::probeName();
    // The 20 characters of the prefix, then 32 hexadecimal digits and 4 dashes.
    ASSERT_EQ(name.size(), 20u + 36u);
    EXPECT_TRUE(name.starts_with(".lumivex-write-test-"));
    for (std::size_t i = 20; i < name.size(); ++i) {
        const char c = name[i];
        // Positions count from the end of the prefix, so the first dash is at i = 28 and the
        // groups are 8, 4, 4, 4 and 12 digits long; lowercase digits fail.
        const bool dash = i - 20 == 8 || i - 20 == 13 || i - 20 == 18 || i - 20 == 23;
        EXPECT_TRUE(dash ? c == '-' : (std::isdigit(c) || (c >= 'A' && c <= 'F'))) << name;
    }
    EXPECT_NE(Handoff::probeName(), name);
}
