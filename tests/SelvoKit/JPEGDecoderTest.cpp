#include "SelvoKit/JPEGDecoder.h"

#include "Pictures.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace SelvoKit;

namespace {

// Rewrites the picture size in the baseline frame header of a JPEG stream.
ByteKit::Bytes withFrameSize(ByteKit::Bytes jpeg, int width, int height) {
    for (std::size_t i = 2; i + 9 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
            jpeg[i + 5] = static_cast<std::uint8_t>(height >> 8);
            jpeg[i + 6] = static_cast<std::uint8_t>(height);
            jpeg[i + 7] = static_cast<std::uint8_t>(width >> 8);
            jpeg[i + 8] = static_cast<std::uint8_t>(width);
            return jpeg;
        }
    }
    ADD_FAILURE() << "no frame header";
    return jpeg;
}

} // namespace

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
    EXPECT_FALSE(decodeJPEG(withFrameSize(jpeg, 20000, 20000), 400));
    EXPECT_TRUE(decodeJPEG(withFrameSize(jpeg, 6000, 4000), 400)); // cut short, but within the limit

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
