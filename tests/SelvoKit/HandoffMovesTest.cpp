/*
 * Moves rejected shots into the card's Rejected folder with moveRejects and puts them back with
 * undo. The link between the two is the list of moves, each with its old place, new place and shot
 * id, which undo takes as its only input. Problems part way are returned in the result's failure
 * text next to the moves already made, so those can still be undone. The tests cover taken names,
 * files that vanish in between, a blocked folder and a Rejected folder on another file system.
 */
#include "SelvoKit/HandoffFailure.h"
#include "SelvoKit/HandoffMoves.h"

#include "HandoffShoot.h"
#include "support/Files.h"
#include "support/ScratchVolume.h"

#include <gtest/gtest.h>

namespace Handoff = SelvoKit::Handoff;
using SelvoKit::Shot;

TEST(HandoffMoves, NoRejectsMoveNothing) {
    HandoffShoot shoot;
    const auto result = Handoff::moveRejects({}, shoot.root);
    EXPECT_TRUE(result.moves.empty());
    EXPECT_FALSE(result.failure);
    // The Rejected folder is made only when something goes into it.
    EXPECT_FALSE(std::filesystem::exists(shoot.rejected));
}

TEST(HandoffMoves, ShotFilesAndSidecarMoveIntoTheMirrorAndBack) {
    HandoffShoot shoot;
    const auto shot = shoot.shot("Day 1/IMG_0042", {"Day 1/IMG_0042.CR3", "Day 1/IMG_0042.JPG"});
    const auto sidecar = shoot.write("Day 1/IMG_0042.xmp", "sidecar");
    const auto result = Handoff::moveRejects({shot}, shoot.root);
    // ASSERT, since the rest of the test relies on the moves, and the streamed text is read from
    // the optional only when there is a failure.
    ASSERT_FALSE(result.failure) << *result.failure;
    // The order is part of the check: the shot's files as listed, then the sidecar, which is found
    // without being named and carries the same shot id.
    EXPECT_EQ(result.moves, (std::vector<Handoff::Move>{
                                {shot.files[0], shoot.rejected / "Day 1/IMG_0042.CR3", shot.id},
                                {shot.files[1], shoot.rejected / "Day 1/IMG_0042.JPG", shot.id},
                                {sidecar, shoot.rejected / "Day 1/IMG_0042.xmp", shot.id},
                            }));
    EXPECT_FALSE(std::filesystem::exists(shot.files[0]));
    EXPECT_EQ(TestSupport::fileText(shoot.rejected / "Day 1/IMG_0042.xmp"), "sidecar");

    std::filesystem::remove_all(shoot.root / "Day 1"); // missing folders are made again
    const auto back = Handoff::undo(result.moves);
    // Counted by shot, not by file: three files went back, but they belong to one shot.
    EXPECT_EQ(back.shotsPutBack, 1);
    EXPECT_EQ(back.shots, 1);
    EXPECT_TRUE(back.left.empty());
    EXPECT_FALSE(back.failure);
    EXPECT_EQ(TestSupport::fileText(shot.files[1]), "bytes of Day 1/IMG_0042.JPG");
    EXPECT_TRUE(std::filesystem::exists(shoot.rejected / "Day 1")) << "folders made in Rejected stay";

    // Undoing the same list again is harmless. The files are no longer in Rejected, so they are
    // passed over and aren't listed as left.
    const auto twice = Handoff::undo(result.moves);
    EXPECT_EQ(twice.shotsPutBack, 0) << "nothing is left to put back";
    EXPECT_TRUE(twice.left.empty());
}

TEST(HandoffMoves, ATakenNameNumbersTheWholeShot) {
    HandoffShoot shoot;
    const auto shot = shoot.shot("IMG_0042", {"IMG_0042.CR3", "IMG_0042.JPG"});
    // Only the JPG name is taken, yet the CR3 gets the 2 as well, so the two files of the shot
    // keep a common stem.
    shoot.write("Rejected/IMG_0042.JPG", "an earlier reject");
    const auto result = Handoff::moveRejects({shot}, shoot.root);
    ASSERT_FALSE(result.failure);
    ASSERT_EQ(result.moves.size(), 2u);
    EXPECT_EQ(result.moves[0].to, shoot.rejected / "IMG_0042 2.CR3");
    EXPECT_EQ(result.moves[1].to, shoot.rejected / "IMG_0042 2.JPG");
    EXPECT_EQ(TestSupport::fileText(shoot.rejected / "IMG_0042.JPG"), "an earlier reject");
}

TEST(HandoffMoves, PuttingBackSkipsTakenPlacesAndGoneFilesAndCounts) {
    HandoffShoot shoot;
    const std::vector<Shot> shots{shoot.shot("A", {"A.CR3", "A.JPG"}), shoot.shot("B", {"B.CR3"}),
                                  shoot.shot("C", {"C.CR3"})};
    const auto result = Handoff::moveRejects(shots, shoot.root);
    ASSERT_EQ(result.moves.size(), 4u);
    // A's JPG can't return because its old place is in use, and C's only file no longer exists in
    // Rejected. B is untouched.
    shoot.write("A.JPG", "a new file in its place");
    std::filesystem::remove(shoot.rejected / "C.CR3");

    const auto back = Handoff::undo(result.moves);
    EXPECT_EQ(back.shots, 3);
    EXPECT_EQ(back.shotsPutBack, 1) << "only B went back whole";
    // moves[1] is A.JPG. C.CR3 is not in the list, as there is no file left that could be put
    // back.
    EXPECT_EQ(back.left, (std::vector<Handoff::Move>{result.moves[1]}));
    EXPECT_FALSE(back.failure);
    EXPECT_EQ(TestSupport::fileText(shoot.root / "A.JPG"), "a new file in its place");
    EXPECT_EQ(TestSupport::fileText(shoot.rejected / "A.JPG"), "bytes of A.JPG");
    // A went back in part: a blocked file doesn't hold up the others of its shot, but the shot
    // then doesn't count as put back.
    EXPECT_TRUE(std::filesystem::exists(shoot.root / "A.CR3"));
    EXPECT_TRUE(std::filesystem::exists(shoot.root / "B.CR3"));
}

TEST(HandoffMoves, AFailurePartWayKeepsTheMovesMade) {
    HandoffShoot shoot;
    const auto first = shoot.shot("A", {"A.CR3"});
    const auto second = shoot.shot("Day 2/B", {"Day 2/B.CR3"});
    // A plain file has the name of the folder that shot B needs, so creating that folder fails
    // after shot A has already moved.
    shoot.write("Rejected/Day 2", "a file where a folder must go");
    const auto result = Handoff::moveRejects({first, second}, shoot.root);
    EXPECT_EQ(result.moves, (std::vector<Handoff::Move>{{first.files[0], shoot.rejected / "A.CR3", "A"}}));
    ASSERT_TRUE(result.failure);
    // Only the beginning is compared, because the system's own reason follows it.
    EXPECT_TRUE(result.failure->starts_with("Couldn't create the folder " + (shoot.rejected / "Day 2").string()))
        << *result.failure;
    EXPECT_TRUE(std::filesystem::exists(second.files[0]));
}

TEST(HandoffMoves, NothingMovesAcrossFileSystems) {
    TestSupport::ScratchVolume other(1 << 20);
    if (!other.mounted()) GTEST_SKIP() << "mounting a tmpfs needs root";
    HandoffShoot shoot;
    const auto here = shoot.shot("A", {"A.CR3"});
    std::filesystem::create_directories(shoot.root);
    // Rejected is a link to a separately mounted volume, so a plain rename from the card into it
    // can't work.
    std::filesystem::create_directory_symlink(other.path(), shoot.rejected);
    const auto result = Handoff::moveRejects({here}, shoot.root);
    EXPECT_TRUE(result.moves.empty());
    // The move is refused rather than replaced by copying and deleting, so the photo stays on the
    // card and the other volume stays empty.
    EXPECT_EQ(result.failure, Handoff::Failure::crossesVolumes("A.CR3").what());
    EXPECT_TRUE(std::filesystem::exists(here.files[0]));
    EXPECT_TRUE(std::filesystem::is_empty(other.path()));
}
