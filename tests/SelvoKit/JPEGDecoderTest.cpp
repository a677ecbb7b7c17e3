#include "SelvoKit/JPEGDecoder.h"

#include "Pictures.h"
#include "support/Files.h"
#include "support/Program.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>

using namespace SelvoKit;

TEST(JPEGDecoder, DecodesWithinTheBoundWithColoursInPlace) {
    const ByteKit::Bytes jpeg = Pictures::jpeg(Pictures::quadrants(800, 600));
    struct Case {
        int maxPixels, width, height;
    };
    const Case cases[] = {{400, 400, 300}, {100, 100, 75}, {799, 799, 599}, {800, 800, 600}, {5000, 800, 600}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.maxPixels);
        const auto image = decodeJPEG(jpeg, c.maxPixels);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->width(), c.width);
        EXPECT_EQ(image->height(), c.height);
        EXPECT_TRUE(Pictures::near(Pictures::colourAt(*image, 0.25, 0.25), Pictures::red));
        EXPECT_TRUE(Pictures::near(Pictures::colourAt(*image, 0.75, 0.25), Pictures::green));
        EXPECT_TRUE(Pictures::near(Pictures::colourAt(*image, 0.25, 0.75), Pictures::blue));
        EXPECT_TRUE(Pictures::near(Pictures::colourAt(*image, 0.75, 0.75), Pictures::white));
    }
}

TEST(JPEGDecoder, RefusesWhatIsNoPictureOrTooLargeAndSurvivesDamage) {
    const ByteKit::Bytes jpeg = Pictures::jpeg(Pictures::quadrants(320, 240));
    const ByteKit::Bytes header(jpeg.begin(), jpeg.begin() + 200);
    ByteKit::Bytes scrambled = jpeg;
    for (std::size_t i = jpeg.size() / 3; i < jpeg.size() - 2; i += 7) scrambled[i] ^= 0x5A;

    EXPECT_FALSE(decodeJPEG({}, 400));
    EXPECT_FALSE(decodeJPEG(ByteKit::Bytes{0xFF, 0xD8, 0xFF}, 400));
    EXPECT_FALSE(decodeJPEG(ByteKit::Bytes(4096, 0x41), 400));
    EXPECT_FALSE(decodeJPEG(header, 400));
    EXPECT_FALSE(decodeJPEG(jpeg, 0));
    // Over the pixel limit.
    EXPECT_FALSE(decodeJPEG(Pictures::withFrameSize(jpeg, 20000, 20000), 400));
    EXPECT_TRUE(decodeJPEG(Pictures::withFrameSize(jpeg, 6000, 4000), 400)); // cut short, but within the limit

    // A stream cut in the middle, or with damaged data, decodes as far as it goes.
    const ByteKit::Bytes cut(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(jpeg.size() / 2));
    const auto partial = decodeJPEG(cut, 400);
    ASSERT_TRUE(partial);
    EXPECT_TRUE(Pictures::near(Pictures::colourAt(*partial, 0.25, 0.1), Pictures::red));
    const auto damaged = decodeJPEG(scrambled, 400);
    if (damaged) {
        EXPECT_EQ(damaged->width(), 320);
    }
}

namespace {

// The picture djpeg decodes from a file (8-bit RGB as a PPM), as RGBA; nothing when djpeg fails (it exits
// with 2 after warnings, and still delivers).
std::optional<Image> djpeg(const std::filesystem::path& file) {
    const auto result = TestSupport::runProgram({"djpeg", "-pnm", file.string()});
    int width = 0, height = 0, maximum = 0, consumed = 0;
    if ((result.exitCode != 0 && result.exitCode != 2) ||
        std::sscanf(result.output.c_str(), "P6 %d %d %d%n", &width, &height, &maximum, &consumed) != 3 || maximum != 255)
        return std::nullopt;
    const std::size_t start = static_cast<std::size_t>(consumed) + 1;
    if (result.output.size() < start + static_cast<std::size_t>(width) * height * 3) return std::nullopt;
    Image image(width, height);
    for (std::size_t i = 0; i < static_cast<std::size_t>(width) * height; ++i) {
        for (int c = 0; c < 3; ++c) image.pixels()[i * 4 + c] = static_cast<std::uint8_t>(result.output[start + i * 3 + c]);
        image.pixels()[i * 4 + 3] = 255;
    }
    return image;
}

} // namespace

// Camera firmware that pads its header makes libjpeg warn ("extraneous bytes before marker") and read on: the
// picture is the photo, pixel for pixel as djpeg shows it.
TEST(JPEGDecoder, AHeaderWarningIsNoFailure) {
    if (!TestSupport::hasProgram("djpeg")) GTEST_SKIP() << "djpeg (libjpeg-turbo-progs) is not installed";
    TestSupport::TempDir dir;
    const auto file = dir / "padded.jpg";
    const auto bytes = Pictures::withStrayBytesBefore(Pictures::jpeg(Pictures::quadrants(640, 480)), 0xDB, 2);
    TestSupport::writeFile(file, bytes);
    const auto reference = djpeg(file);
    ASSERT_TRUE(reference);

    const auto whole = decodeJPEG(bytes, 640);
    ASSERT_TRUE(whole);
    ASSERT_EQ(whole->width(), 640);
    ASSERT_EQ(whole->height(), 480);
    EXPECT_TRUE(std::equal(whole->pixels(), whole->pixels() + whole->byteSize(), reference->pixels()));
    const auto small = decodeJPEG(bytes, 100);
    ASSERT_TRUE(small);
    EXPECT_EQ(small->width(), 100);
}
