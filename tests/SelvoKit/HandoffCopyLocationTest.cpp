/*
 * Runs Handoff::copy with location removal switched on, over real JPEG and HEIC pictures, and
 * checks the copies with outside programs as well as the project's own patch list. Each test
 * builds tagged pictures on a card folder, copies them to a backup folder beside it, then compares
 * source and copy. A located picture must differ from its copy only where the location stood, a
 * picture without one must be copied byte for byte, and a damaged copy must leave nothing behind.
 */
#include "SelvoKit/HandoffCopy.h"
#include "SelvoKit/HandoffFailure.h"

#include "ByteKit/FileSource.h"
#include "DriveReaders.h"
#include "ImageFixtures.h"
#include "LocationSamples.h"
#include "Pictures.h"
#include "support/Program.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace Handoff = SelvoKit::Handoff;
using SelvoKit::Shot;
using namespace LocationSamples;

namespace {

class HandoffCopyLocation : public testing::Test {
protected:
    void SetUp() override {
        // GTEST_SKIP in SetUp also keeps the test body from running, so a machine without these
        // programs reports a skip instead of a failure.
        if (!peersInstalled()) GTEST_SKIP() << "needs exiftool, djpeg, heif-enc, heif-convert, cmp";
    }

    // A HEIC photo made the way a phone's is, from a JPEG camera picture with its tags.
    Path heicFrom(const Path& jpeg, const Path& heic) const {
        // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function
        // returning void and this one returns a path.
        EXPECT_EQ(TestSupport::runProgram({"heif-enc", "-q", "60", jpeg.string(), "-o", heic.string()}).exitCode, 0);
        return heic;
    }

    // Must stay the first member: root and destination are built from it, and members are
    // initialised in the order they are declared.
    TestSupport::TempDir folder;
    Path root = folder / "card";
    Path destination = folder / "backup";
};

} // namespace

TEST_F(HandoffCopyLocation, CopiesOfPhotosWithALocationLeaveItOutAndAreVerified) {
    const auto located = joined({otherTags(), exifLocation(), xmpLocation()});
    std::filesystem::create_directories(root / "Day 1");
    const Path jpeg = taggedJPEG(root / "Day 1/IMG_0001.JPG", located, 1);
    const Path heic = heicFrom(taggedJPEG(folder / "phone.jpg", located, 2), root / "Day 1/IMG_0002.HEIC");
    // Plain text under a raw name: it is copied as it stands and counts neither as removed nor as
    // kept, hence the 2 and 0 below for three files.
    const Path raw = folder.write("card/Day 1/IMG_0001.CR3", "RAW bytes with a location nobody removes");
    std::vector<std::string> readBack;
    const auto result = Handoff::copy({Shot("Day 1/IMG_0001", {raw, jpeg}), Shot("Day 1/IMG_0002", {heic})}, root,
                                      destination, true, {}, DriveReaders::noting(readBack));
    EXPECT_EQ(result.files, 3);
    EXPECT_EQ(result.locationRemoved, 2);
    EXPECT_EQ(result.locationKept, 0);
    EXPECT_EQ(result.bytes, std::filesystem::file_size(raw)) << "only the plain copy";
    EXPECT_EQ(readBack.size(), 3u) << "copies without the location are read back like every other";

    for (const auto& [source, decode] : {std::pair<Path, Bytes (*)(const Path&)>{jpeg, decodedJPEG},
                                         std::pair<Path, Bytes (*)(const Path&)>{heic, decodedHEIF}}) {
        SCOPED_TRACE(source.filename().string());
        const Path copy = result.placed.at(source);
        EXPECT_EQ(copy, destination / "Day 1" / source.filename());
        EXPECT_NE(locationAsExiftoolSees(source), "") << "the original keeps its location";
        EXPECT_EQ(locationAsExiftoolSees(copy), "");
        EXPECT_EQ(tagsBesideLocation(copy), tagsBesideLocation(source));
        EXPECT_EQ(decode(copy), decode(source));
        const auto patches = SelvoKit::LocationRemoval::patches(ByteKit::FileSource(source.string()));
        ASSERT_TRUE(patches);
        // Equal tags and pixels could still hide stray changes elsewhere in the file, so every
        // differing byte must also fall inside the ranges the remover names for this source.
        EXPECT_TRUE(insidePatches(differences(source, copy), *patches));
    }

    // A second hand-off finds the same copies there instead of writing numbered duplicates.
    const auto again = Handoff::copy({Shot("Day 1/IMG_0001", {raw, jpeg}), Shot("Day 1/IMG_0002", {heic})}, root,
                                     destination, true);
    // The JPEG and HEIC copies differ from their sources by the removed location, yet they count
    // as already there, so a match can't depend on equality with the untouched source.
    EXPECT_EQ(again.alreadyThere, 3);
    EXPECT_EQ(again.files, 0);
}

TEST_F(HandoffCopyLocation, PhotosWithoutALocationTakeThePlainCopy) {
    std::filesystem::create_directories(root);
    const Path jpeg = taggedJPEG(root / "IMG_0003.JPG", otherTags(), 3);
    const auto result = Handoff::copy({Shot("IMG_0003", {jpeg})}, root, destination, true);
    EXPECT_EQ(result.files, 1);
    EXPECT_EQ(result.locationRemoved, 0);
    EXPECT_EQ(result.locationKept, 0);
    EXPECT_EQ(result.bytes, std::filesystem::file_size(jpeg));
    EXPECT_EQ(TestSupport::runProgram({"cmp", jpeg.string(), (destination / "IMG_0003.JPG").string()}).exitCode, 0);
}

TEST_F(HandoffCopyLocation, ACopyWithoutTheLocationThatReadsBackDifferentlyFails) {
    std::filesystem::create_directories(root);
    const Path jpeg = taggedJPEG(root / "IMG_0004.JPG", joined({otherTags(), exifLocation()}), 4);
    EXPECT_THROW(Handoff::copy({Shot("IMG_0004", {jpeg})}, root, destination, true, {},
                               DriveReaders::damagingCopyOf("IMG_0004.JPG")),
                 Handoff::Failure);
    // is_empty throws for a missing path, so this also needs the destination folder to exist, with
    // neither the bad copy nor a temporary file in it.
    EXPECT_TRUE(std::filesystem::is_empty(destination));
}
