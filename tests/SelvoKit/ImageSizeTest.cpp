/*
 * Checks that the size readers find a picture's width and height in its header bytes, and that
 * they give nothing for input they must refuse. Pictures are built in memory or, for TIFF, DNG and
 * tagged JPEG, written to a temporary folder and read back as bytes. They then pass through
 * `sizeOf` to one format's reader or to `rendered`, which has to recognise the format itself. The
 * last test compares the size given for a RAW file with the size found by the shot scanner and
 * with the picture that is really developed.
 */
#include "SelvoKit/ImageSize.h"

#include "ImageFixtures.h"
#include "Pictures.h"

#include "ByteKit/MemorySource.h"
#include "SelvoKit/RAWDecoder.h"
#include "SelvoKit/ShotScanner.h"
#include "support/Files.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using SelvoKit::PixelSize;
namespace ImageSize = SelvoKit::ImageSize;

namespace {

// Runs any of the readers over bytes in memory. The source is a temporary that lives until the
// reader has returned, which is enough because the result is a plain size.
std::optional<PixelSize> sizeOf(const ImageFixtures::Bytes& bytes,
                                const std::function<std::optional<PixelSize>(const ByteKit::ByteSource&)>& reader) {
    return reader(ByteKit::MemorySource(bytes));
}

} // namespace

TEST(ImageSize, ReadsEachFormatsOwnHeader) {
    // The TIFF and DNG writers take a path, so both files go through a folder on disk before their
    // bytes can be handed to a reader.
    TestSupport::TempDir folder;
    ImageFixtures::writeTIFF(folder / "a.tif", 40, 24);
    ImageFixtures::writeDNG(folder / "a.dng", 64, 48);
    const auto tiff = TestSupport::fileBytes(folder / "a.tif");
    const auto dng = TestSupport::fileBytes(folder / "a.dng");

    EXPECT_EQ(sizeOf(ImageFixtures::jpeg(33, 17), ImageSize::jpeg), (PixelSize{33, 17}));
    EXPECT_EQ(sizeOf(ImageFixtures::pngHeader(1200, 800), ImageSize::png), (PixelSize{1200, 800}));
    EXPECT_EQ(sizeOf(tiff, ImageSize::tiff), (PixelSize{40, 24}));
    EXPECT_EQ(sizeOf(ImageFixtures::heif(4032, 3024), ImageSize::heif), (PixelSize{4032, 3024}));
    EXPECT_EQ(sizeOf(dng, ImageSize::raw), (PixelSize{64, 48}));

    // Rendered files are told apart by their bytes, whatever their names say.
    EXPECT_EQ(sizeOf(ImageFixtures::jpeg(33, 17), ImageSize::rendered), (PixelSize{33, 17}));
    // The same bytes and sizes as above, so a failure only here points to the choice of format and
    // not to the format's own reader.
    EXPECT_EQ(sizeOf(ImageFixtures::pngHeader(1200, 800), ImageSize::rendered), (PixelSize{1200, 800}));
    EXPECT_EQ(sizeOf(tiff, ImageSize::rendered), (PixelSize{40, 24}));
    EXPECT_EQ(sizeOf(ImageFixtures::heif(4032, 3024), ImageSize::rendered), (PixelSize{4032, 3024}));
}

TEST(ImageSize, FindsTheFrameHeaderBehindLargeSegments) {
    // Four 60 KB comment segments push the frame header past the first read.
    auto bytes = ImageFixtures::jpeg(20, 10);
    ImageFixtures::Bytes segments;
    for (int i = 0; i < 4; ++i) {
        // 0xFFFE marks a comment and 0xEA60 is its length, 60000. That length counts its own two
        // bytes, so 59998 bytes of text follow and each segment takes 60002 bytes in the file.
        segments.insert(segments.end(), {0xFF, 0xFE, 0xEA, 0x60});
        segments.resize(segments.size() + 60000 - 2, 'x');
    }
    // The segments go in after the two bytes of the start of image marker, which must stay first.
    // The frame header moves back by 4 × 60002 = 240008 bytes.
    bytes.insert(bytes.begin() + 2, segments.begin(), segments.end());
    EXPECT_EQ(sizeOf(bytes, ImageSize::jpeg), (PixelSize{20, 10}));
}

TEST(ImageSize, AJPEGHeaderWarningStillGivesTheSize) {
    // "2 extraneous bytes before marker 0xdb": libjpeg warns and reads on, and so does every size reader.
    const auto padded = Pictures::withStrayBytesBefore(ImageFixtures::jpeg(2048, 1536), 0xDB, 2);
    EXPECT_EQ(sizeOf(padded, ImageSize::jpeg), (PixelSize{2048, 1536}));
    EXPECT_EQ(sizeOf(padded, ImageSize::rendered), (PixelSize{2048, 1536}));
}

TEST(ImageSize, RefusesDamagedAndOversizedHeaders) {
    const auto jpeg = ImageFixtures::jpeg(16, 16);
    const auto truncatedJPEG = ImageFixtures::Bytes(jpeg.begin(), jpeg.begin() + 100);
    const auto heif = ImageFixtures::heif(100, 100);
    const auto truncatedHEIF = ImageFixtures::Bytes(heif.begin(), heif.begin() + 40);
    struct Case {
        std::string what;
        ImageFixtures::Bytes bytes;
        std::function<std::optional<PixelSize>(const ByteKit::ByteSource&)> reader;
    };
    // Each case has to give no size at all, not a partial or clamped one. 70000 and 65536 do not
    // fit in 16 bits, whose largest value is 65535, while 20000 × 20000 has sides that fit but an
    // area of 400,000,000 pixels. The 20 bytes of 0x89 end before the height, which a PNG keeps in
    // bytes 20 to 23.
    const Case cases[] = {
        {"empty JPEG", {}, ImageSize::jpeg},
        {"truncated JPEG", truncatedJPEG, ImageSize::jpeg},
        {"PNG as JPEG", ImageFixtures::pngHeader(10, 10), ImageSize::jpeg},
        {"PNG of zero width", ImageFixtures::pngHeader(0, 10), ImageSize::png},
        {"PNG too wide", ImageFixtures::pngHeader(70000, 10), ImageSize::png},
        {"PNG of 400 megapixels", ImageFixtures::pngHeader(20000, 20000), ImageSize::png},
        {"PNG cut in its header", ImageFixtures::Bytes(20, 0x89), ImageSize::png},
        {"HEIF beyond the cap", ImageFixtures::heif(65536, 2), ImageSize::heif},
        {"truncated HEIF", truncatedHEIF, ImageSize::heif},
        {"text as TIFF", ImageFixtures::Bytes(300, 'a'), ImageSize::tiff},
        {"text as RAW", ImageFixtures::Bytes(300, 'a'), ImageSize::raw},
        {"JPEG as RAW", jpeg, ImageSize::raw},
        {"unknown rendered bytes", ImageFixtures::Bytes(300, 'a'), ImageSize::rendered},
    };
    for (const auto& c : cases) {
        // Names the case in a failure message, as the expectation is the same line for all of
        // them.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(sizeOf(c.bytes, c.reader), std::nullopt);
    }
}

TEST(ImageSize, GivesRAWSizesAsTheyDevelop) {
    // A SuperCCD sensor's frame is turned by 45 degrees when developed: the size is the developed picture's.
    TestSupport::TempDir folder;
    // The tags are written into a file on disk, so the JPEG is saved first and read back only
    // afterwards. Read any earlier, the bytes put into the RAF would lack the camera's make and
    // model.
    TestSupport::writeFile(folder / "exif.jpg", ImageFixtures::jpeg(32, 24));
    ImageFixtures::writeTags({{(folder / "exif.jpg").string(), "-JFIF:all=", "-Make=FUJIFILM", "-Model=FinePix S5Pro"}});
    const auto jpeg = TestSupport::fileBytes(folder / "exif.jpg");
    struct Case {
        std::uint16_t width, height;
        PixelSize developed;
    };
    // No expected side equals a stored side, so a reader that passed on the frame's stored width
    // and height would fail both cases.
    const Case cases[] = {
        {4288, 1440, {3030, 2036}}, // an S5Pro's frame, 3584 × 3583 inside LibRaw
        {48, 24, {32, 33}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(sizeOf(ImageFixtures::superCCDRAF(jpeg, c.width, c.height), ImageSize::raw), c.developed);
    }

    // The shot's display size is the size of its full-resolution picture, which the zoom shows at 100 %.
    const auto raf = folder / "DSCF0001.RAF";
    // The scanner works from a path, so this RAF has to exist as a file. It is the small 48 × 24
    // frame, which keeps the real development below cheap.
    TestSupport::writeFile(raf, ImageFixtures::superCCDRAF(jpeg, 48, 24));
    const auto shot = SelvoKit::ShotScanner::readDetails(SelvoKit::Shot("DSCF0001", {raf}));
    // The bound of 1 << 20 is 1,048,576, far above the 32 × 33 picture expected from this frame,
    // so the picture comes out at full size.
    const auto developed = SelvoKit::decodeRAW(ByteKit::MemorySource(TestSupport::fileBytes(raf)), 1 << 20);
    ASSERT_TRUE(developed);
    // Orientation 1 means that no turn is left to apply. Width and height can therefore be
    // compared directly, without swapping them.
    EXPECT_EQ(shot.orientation, 1);
    EXPECT_EQ(std::tuple(shot.width, shot.height), std::tuple(developed->width(), developed->height()));
}
