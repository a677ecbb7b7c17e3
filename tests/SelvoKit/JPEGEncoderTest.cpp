/*
 * Encodes generated pictures and checks the result from both sides: `headerMarkers` walks the raw
 * segments to show that no metadata was added, and the decoder shows that size and colours
 * survive. Quality and the empty picture are tested separately.
 */
#include "SelvoKit/JPEGEncoder.h"

#include "Pictures.h"
#include "SelvoKit/JPEGDecoder.h"

#include <gtest/gtest.h>

#include <vector>

using namespace SelvoKit;

namespace {

// The markers of the segments before the picture data.
std::vector<int> headerMarkers(const ByteKit::Bytes& jpeg) {
    std::vector<int> markers;
    std::size_t at = 2;
    // Four bytes must remain, for the marker and its length, before either is read.
    while (at + 4 <= jpeg.size() && jpeg[at] == 0xFF) {
        const int marker = jpeg[at + 1];
        markers.push_back(marker);
        // Compressed data follows the start of scan, so there are no further lengths to walk by.
        if (marker == 0xDA) break;
        // The big-endian length counts itself but not the marker: a length of 16 moves on by 18.
        at += 2 + (static_cast<std::size_t>(jpeg[at + 2]) << 8 | jpeg[at + 3]);
    }
    return markers;
}

} // namespace

TEST(JPEGEncoder, EncodesThePixelsAndNothingElse) {
    const auto jpeg = encodeJPEG(Pictures::quadrants(96, 64), 70);
    ASSERT_TRUE(jpeg);
    ASSERT_GE(jpeg->size(), 2u);
    EXPECT_EQ((*jpeg)[0], 0xFF);
    EXPECT_EQ((*jpeg)[1], 0xD8);
    for (const int marker : headerMarkers(*jpeg)) { // JFIF's APP0 only: no EXIF, XMP or comment
        EXPECT_FALSE(marker > 0xE0 && marker <= 0xEF) << "APP" << marker - 0xE0 << " segment";
        EXPECT_NE(marker, 0xFE);
    }

    const auto decoded = decodeJPEG(*jpeg, 96);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width(), 96);
    EXPECT_EQ(decoded->height(), 64);
    EXPECT_TRUE(Pictures::near(Pictures::colourAt(*decoded, 0.25, 0.25), Pictures::red));
    EXPECT_TRUE(Pictures::near(Pictures::colourAt(*decoded, 0.75, 0.25), Pictures::green));
    EXPECT_TRUE(Pictures::near(Pictures::colourAt(*decoded, 0.25, 0.75), Pictures::blue));
    EXPECT_TRUE(Pictures::near(Pictures::colourAt(*decoded, 0.75, 0.75), Pictures::white));
}

// Both encodings start from the same picture, so only the quality can explain the difference.
TEST(JPEGEncoder, QualityTradesSizeForDetail) {
    const auto picture = Pictures::quadrants(256, 192);
    const auto low = encodeJPEG(picture, 30);
    const auto high = encodeJPEG(picture, 95);
    ASSERT_TRUE(low && high);
    EXPECT_LT(low->size(), high->size());
}

TEST(JPEGEncoder, AnEmptyPictureGivesNothing) { EXPECT_FALSE(encodeJPEG(Image(0, 0))); }
