/*
 * Exercises Handoff::copy from shots to a mirrored destination: which sources it takes, in what
 * order, under which names, and what it reports. HandoffShoot supplies a card with small text
 * files whose contents and sizes are known, so byte totals and progress fractions can be worked
 * out exactly. Later tests break the run through a damaging or failing reader, a full drive or a
 * destination inside the shoot, and check that no partial shot or temporary file remains. Results
 * are judged by the CopyResult counts, its map from source to placed path and a listing of the
 * destination.
 */
#include "SelvoKit/HandoffCopy.h"
#include "SelvoKit/HandoffFailure.h"

#include "ByteKit/DeviceError.h"
#include "DriveReaders.h"
#include "HandoffShoot.h"
#include "support/Files.h"
#include "support/ScratchVolume.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <set>

namespace Handoff = SelvoKit::Handoff;
using SelvoKit::Shot;

namespace {

// Every file below a folder, as paths relative to it.
std::set<std::string> filesBelow(const std::filesystem::path& folder) {
    // A set, so that tests compare names without depending on the order the directory iterator
    // happens to give. Anything that isn't a folder is listed, which is how leftover temporary
    // files would show up.
    std::set<std::string> files;
    // The recursive iterator throws on a missing folder, while a run that wrote nothing may never
    // have made the destination.
    if (!std::filesystem::exists(folder)) return files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (!entry.is_directory()) files.insert(entry.path().lexically_relative(folder).string());
    }
    return files;
}

} // namespace

TEST(HandoffCopy, NothingToCopyWritesNothing) {
    HandoffShoot shoot;
    std::vector<double> reports;
    const auto result =
        Handoff::copy({}, shoot.root, shoot.destination, false, [&](double fraction) { reports.push_back(fraction); });
    EXPECT_EQ(result, Handoff::CopyResult{});
    EXPECT_TRUE(reports.empty());
    // Even the destination folder isn't made when there are no shots.
    EXPECT_FALSE(std::filesystem::exists(shoot.destination));
}

TEST(HandoffCopy, CopiesFilesAndSidecarsIntoTheMirror) {
    HandoffShoot shoot;
    const auto pair = shoot.shot("Day 1/IMG_0042", {"Day 1/IMG_0042.CR3", "Day 1/IMG_0042.JPG"});
    const auto sidecar = shoot.write("Day 1/IMG_0042.xmp", "sidecar");
    // This file lies outside the root, so it has no relative path to mirror and lands directly in
    // the destination under its bare file name.
    const auto outside = shoot.dir.write("elsewhere/DSC_1.NEF", "outside");
    std::vector<double> reports;
    const auto result = Handoff::copy({pair, Shot("DSC_1", {outside})}, shoot.root, shoot.destination, false,
                                      [&](double fraction) { reports.push_back(fraction); });

    EXPECT_EQ(filesBelow(shoot.destination),
              (std::set<std::string>{"Day 1/IMG_0042.CR3", "Day 1/IMG_0042.JPG", "Day 1/IMG_0042.xmp", "DSC_1.NEF"}));
    EXPECT_EQ(result.files, 4);
    // The sidecar was never listed in the shot, but copy finds it beside the files and counts it.
    // Both 7s are text lengths: "sidecar" and "outside" have seven bytes each.
    EXPECT_EQ(result.bytes, Handoff::size(pair.files[0]) + Handoff::size(pair.files[1]) + 7 + 7);
    EXPECT_EQ(result.alreadyThere, 0);
    EXPECT_EQ(result.placed.at(sidecar), shoot.destination / "Day 1/IMG_0042.xmp");
    EXPECT_EQ(result.placed.at(outside), shoot.destination / "DSC_1.NEF");
    EXPECT_EQ(TestSupport::fileText(shoot.destination / "Day 1/IMG_0042.JPG"), "bytes of Day 1/IMG_0042.JPG");
    // One report for each finished file. ASSERT, because back() below would be undefined on an
    // empty vector.
    ASSERT_EQ(reports.size(), 4u);
    EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end()));
    EXPECT_DOUBLE_EQ(reports.back(), 1.0);
}

TEST(HandoffCopy, SourcesGoInCodePointOrderAndOnceEach) {
    HandoffShoot shoot;
    const std::string composed = "caf\xC3\xA9.jpg";     // é as one code point
    const std::string decomposed = "cafe\xCC\x81.jpg";  // e and a combining accent: another file on Linux
    // Each file of its own size, so that the progress tells which one finished.
    const std::vector<std::string> names{"a.jpg", "Z.jpg", "IMG_9.jpg", "IMG_10.jpg", composed, decomposed};
    std::vector<Shot> shots;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const auto id = std::filesystem::path(names[i]).stem().string();
        // Sizes run from 1 to 6 bytes, 21 in total, so each size belongs to exactly one name.
        shots.emplace_back(id, std::vector<std::filesystem::path>{shoot.write(names[i], std::string(i + 1, 'x'))});
    }
    // The first shot is listed twice. Were its file copied or counted again, there would be seven
    // files and the total would be 22 instead of 21.
    shots.push_back(shots.front());
    std::vector<double> reports;
    const auto result = Handoff::copy(shots, shoot.root, shoot.destination, false,
                                      [&](double fraction) { reports.push_back(fraction); });
    EXPECT_EQ(result.files, 6);
    ASSERT_EQ(reports.size(), 6u);
    std::vector<std::string> order;
    double before = 0;
    for (const double fraction : reports) {
        // The step between two reports times 21 gives the size of the file just finished. The
        // first report is 4/21, so size 4 and names[3], IMG_10.jpg; the next is 7/21, a step of 3,
        // so IMG_9.jpg. Rounding takes out the floating-point error of the subtraction.
        const auto size = static_cast<std::size_t>(std::lround((fraction - before) * 21));
        order.push_back(names.at(size - 1));
        before = fraction;
    }
    // Upper case sorts before lower case and "1" before "9", so there is no natural number order.
    // The decomposed name comes before the composed one because its plain "e" is lower than "é".
    EXPECT_EQ(order, (std::vector<std::string>{"IMG_10.jpg", "IMG_9.jpg", "Z.jpg", "a.jpg", decomposed, composed}));
    EXPECT_TRUE(std::filesystem::exists(shoot.destination / composed));
    EXPECT_TRUE(std::filesystem::exists(shoot.destination / decomposed));
}

TEST(HandoffCopy, IdenticalFilesAreAlreadyThere) {
    HandoffShoot shoot;
    const auto shots = std::vector<Shot>{shoot.shot("IMG_1", {"IMG_1.CR3", "IMG_1.JPG"})};
    Handoff::copy(shots, shoot.root, shoot.destination, false);
    struct stat before {};
    ::stat((shoot.destination / "IMG_1.CR3").c_str(), &before);

    std::vector<double> reports;
    const auto again = Handoff::copy(shots, shoot.root, shoot.destination, false,
                                     [&](double fraction) { reports.push_back(fraction); });
    EXPECT_EQ(again.files, 0);
    EXPECT_EQ(again.alreadyThere, 2);
    EXPECT_EQ(again.placed.at(shots[0].files[0]), shoot.destination / "IMG_1.CR3");
    // Files found in place still advance the progress. Both hold 18 bytes, so the first one is
    // exactly half.
    EXPECT_EQ(reports, (std::vector<double>{0.5, 1.0}));
    struct stat after {};
    ::stat((shoot.destination / "IMG_1.CR3").c_str(), &after);
    // Equal contents alone wouldn't show whether the file was written again; the same inode number
    // shows that it wasn't replaced by a new one.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(filesBelow(shoot.destination).size(), 2u);
}

TEST(HandoffCopy, AShotThatCannotKeepItsNamesTakesOneNumberForAllItsFiles) {
    HandoffShoot shoot;
    const auto shot = shoot.shot("IMG_0042", {"IMG_0042.CR3", "IMG_0042.JPG"});
    shoot.write("IMG_0042.xmp", "sidecar");
    Handoff::copy({shot}, shoot.root, shoot.destination, false);
    shoot.dir.write("backup/IMG_0042.JPG", "another photo, same name");  // only the twin differs
    // The name taken belongs to the sidecar, not to a listed file, so a number is free only if the
    // photos and the sidecar can all use it.
    shoot.dir.write("backup/IMG_0042 2.xmp", "an older sidecar");        // and the sidecar's 2 is taken

    const auto result = Handoff::copy({shot}, shoot.root, shoot.destination, false);
    EXPECT_EQ(result.files, 3);
    // The CR3 and the sidecar in the backup are still identical to their sources, but one
    // differing file makes the whole shot go under a new number, so none of them counts as already
    // there.
    EXPECT_EQ(result.alreadyThere, 0);
    EXPECT_EQ(result.placed.at(shot.files[0]), shoot.destination / "IMG_0042 3.CR3");
    EXPECT_EQ(result.placed.at(shot.files[1]), shoot.destination / "IMG_0042 3.JPG");
    EXPECT_EQ(result.placed.at(shoot.root / "IMG_0042.xmp"), shoot.destination / "IMG_0042 3.xmp");
    EXPECT_EQ(TestSupport::fileText(shoot.destination / "IMG_0042.JPG"), "another photo, same name");
    EXPECT_EQ(TestSupport::fileText(shoot.destination / "IMG_0042 2.xmp"), "an older sidecar");
    // Three unnumbered files, the older sidecar with 2 and the three new files with 3.
    EXPECT_EQ(filesBelow(shoot.destination).size(), 7u);

    // Only the unnumbered place is compared: the next run writes the shot once more.
    EXPECT_EQ(Handoff::copy({shot}, shoot.root, shoot.destination, false).placed.at(shot.files[0]),
              shoot.destination / "IMG_0042 4.CR3");
}

TEST(HandoffCopy, SomethingOtherThanAFileAtThePlaceIsNeverOpened) {
    HandoffShoot shoot;
    const auto shots = std::vector<Shot>{shoot.shot("A", {"A.CR3"}), shoot.shot("B", {"B.CR3"})};
    std::filesystem::create_directories(shoot.destination / "A.CR3");
    // Opening a FIFO for reading blocks until a writer appears, so if copy tried to compare
    // contents here the test would hang instead of failing.
    ASSERT_EQ(::mkfifo((shoot.destination / "B.CR3").c_str(), 0600), 0);
    const auto result = Handoff::copy(shots, shoot.root, shoot.destination, false);
    // The folder and the FIFO are treated as taken names, and each shot moves on to number 2.
    EXPECT_EQ(result.files, 2);
    EXPECT_EQ(result.placed.at(shots[0].files[0]), shoot.destination / "A 2.CR3");
    EXPECT_EQ(result.placed.at(shots[1].files[0]), shoot.destination / "B 2.CR3");
}

TEST(HandoffCopy, ACopyThatReadsBackDifferentlyIsRemovedAndNamed) {
    HandoffShoot shoot;
    const std::vector<Shot> shots{shoot.shot("A", {"A.CR3"}), shoot.shot("B", {"B.CR3", "B.JPG"})};
    try {
        // B.CR3 itself isn't damaged. It is in the shot so that the check below can show that a
        // sound file doesn't get its real name when its twin fails.
        Handoff::copy(shots, shoot.root, shoot.destination, false, {}, DriveReaders::damagingCopyOf("B.JPG"));
        ADD_FAILURE() << "no error";
    } catch (const Handoff::Failure& failure) {
        EXPECT_EQ(failure, Handoff::Failure::verifyFailed("B.JPG"));
        EXPECT_STREQ(failure.what(), "The copy of B.JPG didn't match the original when read back. The drive may be "
                                     "failing; nothing was overwritten.");
    }
    // A is complete; nothing of shot B stands under a real name, and no temporary file is left.
    EXPECT_EQ(filesBelow(shoot.destination), (std::set<std::string>{"A.CR3"}));
}

TEST(HandoffCopy, AFailedReadBackLeavesNoTemporaryFile) {
    HandoffShoot shoot;
    // Here reading back throws instead of returning wrong bytes. The device error must pass
    // through unchanged, not turned into a Handoff::Failure, and the temporary file must be
    // cleaned up on that path too.
    EXPECT_THROW(Handoff::copy({shoot.shot("A", {"A.CR3"})}, shoot.root, shoot.destination, false, {},
                               DriveReaders::failing()),
                 ByteKit::DeviceError);
    EXPECT_TRUE(filesBelow(shoot.destination).empty());
}

TEST(HandoffCopy, EmptyFilesReportNoProgress) {
    HandoffShoot shoot;
    const auto empty = shoot.write("empty.jpg", "");
    std::vector<double> reports;
    const auto result = Handoff::copy({Shot("empty", {empty})}, shoot.root, shoot.destination, false,
                                      [&](double fraction) { reports.push_back(fraction); });
    EXPECT_EQ(result.files, 1);
    // The total is 0 bytes, so dividing by it would give NaN, which equals nothing and would fail
    // this comparison. The file is still copied and reported once, as 0.0.
    EXPECT_EQ(reports, (std::vector<double>{0.0}));
}

TEST(HandoffCopy, RefusesADestinationInsideTheShoot) {
    HandoffShoot shoot;
    const auto shots = std::vector<Shot>{shoot.shot("A", {"A.CR3"})};
    std::filesystem::create_directories(shoot.root / "Copies");
    std::filesystem::create_directory_symlink(shoot.root / "Copies", shoot.dir / "link");
    // The root itself, a real folder below it, and a path that leads into the shoot only through a
    // symbolic link. The last one ends in "deeper", which doesn't exist yet, so the check has to
    // resolve the part that does.
    for (const auto& destination : {shoot.root, shoot.root / "Copies", shoot.dir / "link" / "deeper"}) {
        SCOPED_TRACE(destination);
        // The inner catch checks the kind and the message, then throws again so that EXPECT_THROW
        // can check the type and notice when nothing was thrown.
        EXPECT_THROW(
            try { Handoff::copy(shots, shoot.root, destination, false); } catch (const Handoff::Failure& failure) {
                EXPECT_EQ(failure.kind(), Handoff::Failure::Kind::destinationInsideShoot);
                EXPECT_STREQ(failure.what(), "Choose a folder outside the shoot.");
                throw;
            },
            Handoff::Failure);
    }
    EXPECT_EQ(filesBelow(shoot.root), (std::set<std::string>{"A.CR3"}));
    // "card 2" begins with the text "card", so comparing the paths as plain strings would wrongly
    // refuse it.
    EXPECT_EQ(Handoff::copy(shots, shoot.root, shoot.dir / "card 2", false).files, 1) << "a sibling is outside";
}

TEST(HandoffCopy, LocationThatCannotBeRemovedIsCountedAndTheCopyStillMade) {
    HandoffShoot shoot;
    // Not a JPEG the location remover can read: the copy is plain and says so.
    const auto shots = std::vector<Shot>{shoot.shot("IMG_1", {"IMG_1.CR3", "IMG_1.JPG"}), shoot.shot("P", {"P.png"})};
    const auto result = Handoff::copy(shots, shoot.root, shoot.destination, true);
    EXPECT_EQ(result.files, 3);
    EXPECT_EQ(result.locationRemoved, 0);
    // Only IMG_1.JPG counts. The CR3 and the PNG are copied plainly as well but aren't included in
    // this number.
    EXPECT_EQ(result.locationKept, 1);
    EXPECT_EQ(TestSupport::fileText(shoot.destination / "IMG_1.JPG"), "bytes of IMG_1.JPG");
    EXPECT_EQ(Handoff::copy(shots, shoot.root, shoot.destination, true).alreadyThere, 3) << "no duplicate on a rerun";
}

TEST(HandoffCopy, AFullDriveLeavesNothingUnderARealName) {
    // The volume holds 1 MiB and B.CR3 is 2 MiB, so A fits and B runs out of space part way
    // through its write.
    TestSupport::ScratchVolume drive(1 << 20);
    if (!drive.mounted()) GTEST_SKIP() << "mounting a tmpfs needs root";
    HandoffShoot shoot;
    const auto small = shoot.shot("A", {"A.JPG"});
    const auto large = shoot.write("B.CR3", std::string(2 << 20, 'b'));
    try {
        Handoff::copy({small, Shot("B", {large})}, shoot.root, drive.path(), false);
        ADD_FAILURE() << "no error";
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code(), std::errc::no_space_on_device);
        // The message names the final path, not that of a temporary file, so the user can tell
        // which photo failed.
        EXPECT_EQ(std::string(error.what()),
                  "Couldn't write " + (drive.path() / "B.CR3").string() + ": No space left on device");
    }
    // The partial data of B is gone, while A, finished before the failure, stays.
    EXPECT_EQ(filesBelow(drive.path()), (std::set<std::string>{"A.JPG"}));
}
