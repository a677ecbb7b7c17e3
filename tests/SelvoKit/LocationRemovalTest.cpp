/*
 * Checks location removal end to end, with outside programs as judges. Samples are tagged through
 * exiftool, the patches are computed from the file on disk and written over a copy, and the copy
 * is then compared with the original. Most tests build a sample in the fixture's temporary folder
 * and pass it, with a decoder for its format, to one shared check. The last test takes the
 * opposite case, where the answer has to be an empty list and not an absent one.
 */
#include "SelvoKit/LocationRemoval.h"

#include "ByteKit/FileSource.h"
#include "ImageFixtures.h"
#include "LocationSamples.h"
#include "Pictures.h"
#include "support/Files.h"
#include "support/Program.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace LocationSamples;
using Decoder = std::function<Bytes(const Path&)>;

// The tests keep two outcomes apart: an absent result fails them, while an empty list means there
// is nothing to remove.
std::optional<std::vector<SelvoKit::BytePatch>> patchesOf(const Path& file) {
    return SelvoKit::LocationRemoval::patches(ByteKit::FileSource(file.string()));
}

// The patches applied to a copy leave no location that exiftool finds, every other tag and every pixel as
// they were, and no byte changed outside them.
void expectLocationRemoved(const Path& file, const Decoder& decode) {
    // Without this guard a sample that was never tagged would pass the check for an empty location
    // below.
    ASSERT_NE(locationAsExiftoolSees(file), "") << "the sample has no location to remove";
    const auto patches = patchesOf(file);
    ASSERT_TRUE(patches);
    EXPECT_FALSE(patches->empty());
    const Path copy = patchedCopy(file, *patches);
    // Patches overwrite in place. One that ran past the end would make the copy longer, which
    // shows up here.
    EXPECT_EQ(std::filesystem::file_size(copy), std::filesystem::file_size(file));
    EXPECT_EQ(locationAsExiftoolSees(copy), "");
    EXPECT_EQ(tagsBesideLocation(copy), tagsBesideLocation(file));
    EXPECT_EQ(decode(copy), decode(file));
    // This holds in one direction only: each changed byte must lie in a patch, but a patch may
    // also rewrite bytes with the values they already had.
    EXPECT_TRUE(insidePatches(differences(file, copy), *patches));
}

class LocationRemovalTest : public testing::Test {
protected:
    // Skipping in SetUp keeps the test body from running, so a machine without the tools reports a
    // skip and not a failure.
    void SetUp() override {
        if (!peersInstalled()) GTEST_SKIP() << "needs exiftool, djpeg, heif-enc, heif-convert and cmp";
    }

    TestSupport::TempDir folder;
};

TEST_F(LocationRemovalTest, RemovesTheLocationExiftoolGaveAJPEG) {
    struct Case {
        const char* name;
        const char* byteOrder;
        bool exif;
        bool xmp;
        bool thumbnail;
    };
    // Variant 0 makes this picture 64 pixels wide, while the photos below use variant 1 and are 80
    // wide.
    const Path thumbnail = taggedJPEG(folder / "thumbnail.jpg", {}, 0);
    for (const Case& c : {Case{"big-endian, both, thumbnail", "MM", true, true, true},
                          Case{"little-endian, both", "II", true, true, false},
                          Case{"little-endian, Exif only, thumbnail", "II", true, false, true},
                          Case{"XMP only", "MM", false, true, false}}) {
        SCOPED_TRACE(c.name);
        // The other tags go into each case, so even "XMP only" has Exif data in the file, just
        // without a GPS directory in it.
        std::vector<std::string> arguments = joined({{std::string("-ExifByteOrder=") + c.byteOrder}, otherTags()});
        if (c.exif) arguments = joined({arguments, exifLocation()});
        if (c.xmp) arguments = joined({arguments, xmpLocation()});
        // With "<=" exiftool takes the tag's value from the contents of the named file, here the
        // small JPEG.
        if (c.thumbnail) arguments.push_back("-ThumbnailImage<=" + thumbnail.string());
        expectLocationRemoved(taggedJPEG(folder / (std::string(c.name) + ".jpg"), arguments, 1), decodedJPEG);
    }
}

// Both pictures carry a location of their own. The shared check covers the file as a whole; the
// second picture is then cut out and examined as a separate JPEG, because djpeg decodes only the
// first one.
TEST_F(LocationRemovalTest, RemovesTheLocationFromEveryPictureOfAMultiPictureFile) {
    for (const bool littleEndian : {true, false}) {
        SCOPED_TRACE(littleEndian ? "little-endian index" : "big-endian index");
        const auto first = TestSupport::fileBytes(
            taggedJPEG(folder / "first.jpg", joined({otherTags(), exifLocation(), xmpLocation()}), 2));
        const Path secondFile = taggedJPEG(folder / "second.jpg", joined({{"-Make=Canon"}, exifLocation()}), 0);
        const auto second = TestSupport::fileBytes(secondFile);
        const Path file = folder / "multi.jpg";
        TestSupport::writeFile(file, multiPicture(first, second, littleEndian));
        // Makes sure exiftool can read the hand-built index before conclusions are drawn from the
        // file.
        ASSERT_EQ(tagsBesideLocation(file).value("MPF0:NumberOfImages", 0), 2);

        expectLocationRemoved(file, decodedJPEG);
        const auto copy = TestSupport::fileBytes(patchedCopy(file, *patchesOf(file)));
        const Path secondCopy = folder / "second-copy.jpg";
        // Patching keeps the length, so the second picture is still exactly the last second.size()
        // bytes of the copy.
        TestSupport::writeFile(secondCopy, Bytes(copy.end() - static_cast<long>(second.size()), copy.end()));
        EXPECT_EQ(locationAsExiftoolSees(secondCopy), "");
        EXPECT_EQ(tagsBesideLocation(secondCopy).value("IFD0:Make", ""), "Canon");
        EXPECT_EQ(decodedJPEG(secondCopy), decodedJPEG(secondFile));
    }
}

// The PNG is encoded first and tagged afterwards, so here exiftool itself puts the Exif and XMP
// data into the HEIC.
TEST_F(LocationRemovalTest, RemovesTheLocationExiftoolGaveAHEIC) {
    const Path png = folder / "picture.png";
    TestSupport::writeFile(png, Pictures::png(Pictures::quadrants(64, 64)));
    const Path file = folder / "picture.heic";
    ASSERT_EQ(TestSupport::runProgram({"heif-enc", "-q", "60", png.string(), "-o", file.string()}).exitCode, 0);
    tag(file, joined({otherTags(), exifLocation(), xmpLocation()}));
    expectLocationRemoved(file, decodedHEIF);
}

// libheif lays a converted photo out as phones do: the picture as a grid in the item data box, a thumbnail,
// the Exif item behind its 4-byte offset and the XMP as a "mime" item.
TEST_F(LocationRemovalTest, RemovesTheLocationOfAHEICLaidOutLikeAPhones) {
    // Here the tags are written before the conversion, so it is heif-enc that carries them over
    // into the HEIC.
    const Path jpeg = taggedJPEG(folder / "camera.jpg", joined({otherTags(), exifLocation(), xmpLocation()}), 3);
    const Path file = folder / "phone.heic";
    ASSERT_EQ(TestSupport::runProgram({"heif-enc", "-q", "60", "-t", "32", jpeg.string(), "-o", file.string()}).exitCode, 0);
    expectLocationRemoved(file, decodedHEIF);
}

TEST_F(LocationRemovalTest, GivesNoPatchesForFilesWithoutALocation) {
    const Path png = folder / "picture.png";
    TestSupport::writeFile(png, Pictures::png(Pictures::quadrants(32, 32)));
    const Path bareHEIC = folder / "bare.heic", taggedHEIC = folder / "tagged.heic";
    for (const Path& heic : {bareHEIC, taggedHEIC})
        ASSERT_EQ(TestSupport::runProgram({"heif-enc", png.string(), "-o", heic.string()}).exitCode, 0);
    tag(taggedHEIC, otherTags());
    for (const Path& file : {taggedJPEG(folder / "bare.jpg", {}), taggedJPEG(folder / "tagged.jpg", otherTags()),
                             bareHEIC, taggedHEIC}) {
        SCOPED_TRACE(file.filename().string());
        // An absent result does not compare equal to an empty list, so this also fails when no
        // answer is given at all.
        EXPECT_EQ(patchesOf(file), std::vector<SelvoKit::BytePatch>());
    }
}

} // namespace
