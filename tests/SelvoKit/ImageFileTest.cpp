/*
 * Decodes pictures of known colours and sizes and checks the size, the colours and the memory
 * used. Tests write a picture into a scratch folder or take a fixture, call ImageFile::decode with
 * a limit for the longer side, and sample a few points of the result. The table of formats pairs a
 * writer with a colour tolerance and drives both the plain decoding test and the damage test. A
 * file that cannot be decoded must give an empty result, not an exception.
 */
#include "SelvoKit/ImageFile.h"

#include "SelvoKit/DecodeBudget.h"

#include "HostilePictures.h"
#include "ImageFixtures.h"
#include "MemoryRise.h"
#include "Pictures.h"
#include "support/Files.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>

using namespace SelvoKit;

namespace {

// Writes the 320 × 240 quadrants picture in one format.
struct Format {
    const char* extension;
    std::function<void(const std::filesystem::path&)> writeQuadrants;
    // Passed on to Pictures::near. It is 0 for PNG and TIFF, which give the colours back exactly,
    // and larger for the lossy JPEG and HEIC.
    int tolerance;
};

// The HEIC picture is a stored fixture, not encoded here, and has to match the 320 × 240 of the
// others. copy_file throws when the target exists, so a test must give a name not yet used in its
// folder.
const Format formats[] = {
    {"jpg", [](auto& file) { TestSupport::writeFile(file, Pictures::jpeg(Pictures::quadrants(320, 240))); }, 24},
    {"png", [](auto& file) { TestSupport::writeFile(file, Pictures::png(Pictures::quadrants(320, 240))); }, 0},
    {"tif", [](auto& file) { Pictures::writeTIFF(file, Pictures::quadrants(320, 240)); }, 0},
    {"heic", [](auto& file) { std::filesystem::copy_file(TestSupport::fixture("pictures/quadrants.heic"), file); }, 40},
};

// Samples the middle of each quarter, far from the edges where scaling and lossy coding blend
// neighbouring colours: red and green on top, blue and white below.
void expectQuadrants(const Image& image, int tolerance) {
    EXPECT_TRUE(Pictures::near(Pictures::colourAt(image, 0.25, 0.25), Pictures::red, tolerance));
    EXPECT_TRUE(Pictures::near(Pictures::colourAt(image, 0.75, 0.25), Pictures::green, tolerance));
    EXPECT_TRUE(Pictures::near(Pictures::colourAt(image, 0.25, 0.75), Pictures::blue, tolerance));
    EXPECT_TRUE(Pictures::near(Pictures::colourAt(image, 0.75, 0.75), Pictures::white, tolerance));
}

} // namespace

TEST(ImageFile, EveryRenderedFormatDecodesWithinTheBound) {
    TestSupport::TempDir dir;
    for (const auto& format : formats) {
        SCOPED_TRACE(format.extension);
        const auto file = dir / (std::string("photo.") + format.extension);
        format.writeQuadrants(file);
        // The limit applies to the longer side and the shape is kept: 320 becomes 100 and 240 ×
        // 100 / 320 gives 75.
        const auto small = ImageFile::decode(file, 100);
        ASSERT_TRUE(small);
        EXPECT_EQ(small->width(), 100);
        EXPECT_EQ(small->height(), 75);
        expectQuadrants(*small, format.tolerance);
        // A limit above the picture's size must not enlarge it.
        const auto whole = ImageFile::decode(file, 10'000);
        ASSERT_TRUE(whole);
        EXPECT_EQ(whole->width(), 320);
        EXPECT_EQ(whole->height(), 240);
        expectQuadrants(*whole, format.tolerance);
    }
}

TEST(ImageFile, TheContentNotTheNameChoosesTheDecoder) {
    TestSupport::TempDir dir;
    const auto file = dir / "actually-a-png.jpg";
    // The name says JPEG and the bytes are PNG. The limit equals the width, so nothing is scaled
    // and the colours can be compared with tolerance 0.
    TestSupport::writeFile(file, Pictures::png(Pictures::quadrants(64, 48)));
    const auto image = ImageFile::decode(file, 64);
    ASSERT_TRUE(image);
    expectQuadrants(*image, 0);
}

TEST(ImageFile, TransparencyComesOutPremultiplied) {
    TestSupport::TempDir dir;
    const Image halfRed = Pictures::filled(8, 8, {255, 0, 0, 128});
    const auto png = dir / "a.png";
    const auto tiff = dir / "a.tif";
    TestSupport::writeFile(png, Pictures::png(halfRed));
    Pictures::writeTIFF(tiff, halfRed);
    for (const auto& file : {png, tiff}) {
        const auto image = ImageFile::decode(file, 8);
        ASSERT_TRUE(image) << file;
        // Premultiplied red is 255 × 128 / 255 = 128; without the multiplication it would stay
        // 255. The tolerance of 1 allows for rounding.
        EXPECT_TRUE(Pictures::near(Pictures::colourAt(*image, 0.5, 0.5), {128, 0, 0, 128}, 1)) << file;
    }
}

TEST(ImageFile, HEIFRotationIsApplied) {
    // The fixture holds the quadrants picture with the rotation of EXIF orientation 6 recorded.
    const auto image = ImageFile::decode(TestSupport::fixture("pictures/quadrants-turned.heic"), 1000);
    ASSERT_TRUE(image);
    // A quarter turn clockwise swaps the sides and moves the top left corner to the top right, so
    // red is now on the right and blue, once at the bottom left, takes its place.
    EXPECT_EQ(image->width(), 240);
    EXPECT_EQ(image->height(), 320);
    EXPECT_TRUE(Pictures::near(Pictures::colourAt(*image, 0.75, 0.25), Pictures::red, 40));
    EXPECT_TRUE(Pictures::near(Pictures::colourAt(*image, 0.25, 0.25), Pictures::blue, 40));
}

TEST(ImageFile, CameraRAWIsDevelopedWithinTheBound) {
    TestSupport::TempDir dir;
    const auto file = dir / "IMG_1.DNG";
    ImageFixtures::writeDNG(file, 128, 96);
    const auto small = ImageFile::decode(file, 32); // half size still reaches the bound
    ASSERT_TRUE(small);
    EXPECT_EQ(small->width(), 32);
    EXPECT_EQ(small->height(), 24);
    // Developing at half size would give 64 × 48, enough for the limit of 32 above but not here,
    // where the full 128 × 96 must come out.
    const auto whole = ImageFile::decode(file, 10'000);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->width(), 128);
    EXPECT_EQ(whole->height(), 96);
}

TEST(ImageFile, DamagedTruncatedAndEmptyFilesGiveNothingOrWhatCanBeDecoded) {
    TestSupport::TempDir dir;
    const auto dng = dir / "source.dng";
    ImageFixtures::writeDNG(dng, 128, 96);
    std::vector<std::pair<std::string, ByteKit::Bytes>> sources{{"dng", TestSupport::fileBytes(dng)}};
    for (const auto& format : formats) {
        const auto file = dir / (std::string("source.") + format.extension);
        format.writeQuadrants(file);
        sources.emplace_back(format.extension, TestSupport::fileBytes(file));
    }
    for (const auto& [extension, bytes] : sources) {
        SCOPED_TRACE(extension);
        const auto cut = [&](std::size_t count) { return ByteKit::Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(count)); };
        ByteKit::Bytes scrambled = bytes;
        // The first 64 bytes stay, so the signature still leads to a decoder. After them each
        // third byte changes for certain: x = 31x + 7 modulo 256 would need 30x + 7 to be a
        // multiple of 256, and that sum is odd.
        for (std::size_t i = 64; i < scrambled.size(); i += 3) scrambled[i] = static_cast<std::uint8_t>(scrambled[i] * 31 + 7);
        const auto damaged = dir / ("damaged." + extension);

        TestSupport::writeFile(damaged, {});
        EXPECT_FALSE(ImageFile::decode(damaged, 100));
        TestSupport::writeFile(damaged, cut(16));
        EXPECT_FALSE(ImageFile::decode(damaged, 100));
        TestSupport::writeFile(damaged, cut(bytes.size() / 2)); // may decode as far as it goes
        // The result is ignored because part of a picture and none are both fine. What counts is
        // that the call returns without a crash or an exception.
        ImageFile::decode(damaged, 100);
        TestSupport::writeFile(damaged, scrambled);
        ImageFile::decode(damaged, 100);
    }
    EXPECT_FALSE(ImageFile::decode(dir / "missing.jpg", 100));
    EXPECT_FALSE(ImageFile::decode(dir.path(), 100)); // a folder
}

TEST(ImageFile, PicturesBeyondThePixelLimitAreRefused) {
    TestSupport::TempDir dir;
    const auto png = dir / "huge.png";
    // These dimensions come to 3.6 billion pixels, but the PNG and HEIF files hold headers alone,
    // so the test writes only a few bytes for them.
    TestSupport::writeFile(png, ImageFixtures::pngHeader(60'000, 60'000));
    const auto heif = dir / "huge.heic";
    TestSupport::writeFile(heif, ImageFixtures::heif(60'000, 60'000));
    const auto tiff = dir / "huge.tif";
    // Just 140,000 pixels in total, so this one is about the length of a side and not the area.
    ImageFixtures::writeTIFF(tiff, 70'000, 2); // one side too long
    for (const auto& file : {png, heif, tiff}) EXPECT_FALSE(ImageFile::decode(file, 400)) << file;
}

TEST(ImageFile, APreviewOfAHugePNGOrTIFFNeverHoldsTheWholePicture) {
    constexpr int side = 4000; // 64 MB as RGBA
    TestSupport::TempDir dir;
    TestSupport::writeFile(dir / "huge.png", HostilePictures::blackPNG(side, side));
    TestSupport::writeFile(dir / "huge.tif", HostilePictures::sharedStripTIFF(side, side, 64));
    for (const char* name : {"huge.png", "huge.tif"}) {
        SCOPED_TRACE(name);
        std::optional<Image> image;
        // `image` is declared outside the lambda so that the decoded result is still there after
        // the measurement.
        const auto rise = memoryRise([&] { image = ImageFile::decode(dir / name, 400); });
        if (!rise) GTEST_SKIP() << "memory cannot be measured here";
        ASSERT_TRUE(image);
        EXPECT_EQ(image->width(), 400);
        // A sixth of 64 MB is about 10.7 MB. The 400 × 400 result takes 640 KB and one strip of 64
        // RGB rows 768 KB, so decoding in pieces fits while a full-size buffer does not.
        EXPECT_LT(*rise, rgbaBytes(side, side) / 6);
    }
}
