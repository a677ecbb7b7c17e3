/*
 * Checks shrinking by area averaging: the size calculation, the one-call areaResized, and
 * AreaResizer, which takes rows from the top down and then gives up its picture through finish.
 * The row-fed results are compared with a slow reference that computes each average in doubles,
 * with one level of rounding allowed. Other tests cover the ends of the range: a picture that
 * already fits, and one whose rows stop halfway.
 */
#include "SelvoKit/AreaResize.h"

#include "Pictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

using namespace SelvoKit;

TEST(AreaResize, FittedSizeBoundsTheLongSideAndKeepsProportions) {
    struct Case {
        int width, height, maxPixels;
        PixelSize expected;
    };
    // The short side is scaled by the same factor and rounded to nearest: 4000 * 400 / 6000 is
    // 266.7, giving 267, and 4000 * 1024 / 6000 is 682.7, giving 683. For 5000 x 2 at 100 it would
    // be 0.04, which is raised to 1.
    const Case cases[] = {
        {6000, 4000, 400, {400, 267}},
        {4000, 6000, 1024, {683, 1024}},
        {800, 600, 800, {800, 600}},   // exactly at the bound
        {800, 600, 4000, {800, 600}},  // never enlarged
        {5000, 2, 100, {100, 1}},      // a side never shrinks below one pixel
        {3, 3, 1, {1, 1}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fittedSize(c.width, c.height, c.maxPixels), c.expected)
            << c.width << "x" << c.height << " at " << c.maxPixels;
    }
}

TEST(AreaResize, AveragesTheCoveredArea) {
    // Columns alternate black and white: halving the width gives mid grey everywhere.
    Image stripes(8, 4);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 8; ++x) {
            const std::uint8_t value = x % 2 ? 255 : 0;
            std::uint8_t* pixel = stripes.row(y) + x * 4;
            pixel[0] = pixel[1] = pixel[2] = value;
            pixel[3] = 255;
        }
    }
    // The result is 4 x 2, so each output pixel covers 2 x 2 source pixels, two black and two
    // white. Their mean is 127.5, hence 128 with a tolerance of 1 below.
    const Image half = areaResized(std::move(stripes), 4);
    ASSERT_EQ(half.width(), 4);
    ASSERT_EQ(half.height(), 2);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 4; ++x) {
            // Positions are fractions of the picture; adding 0.5 aims at the middle of a pixel
            // instead of its edge.
            EXPECT_TRUE(Pictures::near(Pictures::colourAt(half, (x + 0.5) / 4, (y + 0.5) / 2), {128, 128, 128, 255}, 1));
        }
    }
}

TEST(AreaResize, KeepsColoursInPlaceAtUnevenScales) {
    // The scales are no whole numbers: 1001 / 300 is about 3.34, and 777 * 300 / 1001 is 232.9, so
    // the height is 233. The points sampled lie in the middle of each quadrant, far from blended
    // borders, so the colours must match exactly.
    const Image resized = areaResized(Pictures::quadrants(1001, 777), 300);
    ASSERT_EQ(resized.width(), 300);
    ASSERT_EQ(resized.height(), 233);
    EXPECT_EQ(Pictures::colourAt(resized, 0.25, 0.25), Pictures::red);
    EXPECT_EQ(Pictures::colourAt(resized, 0.75, 0.25), Pictures::green);
    EXPECT_EQ(Pictures::colourAt(resized, 0.25, 0.75), Pictures::blue);
    EXPECT_EQ(Pictures::colourAt(resized, 0.75, 0.75), Pictures::white);
}

TEST(AreaResize, APictureThatFitsIsHandedBackUntouched) {
    Image small = Pictures::quadrants(40, 30);
    // Noted before the move: finding the same address afterwards shows that the buffer was passed
    // through, not copied. The limit of 40 equals the width, so this is the largest picture that
    // still counts as fitting.
    const std::uint8_t* pixels = small.pixels();
    const Image same = areaResized(std::move(small), 40);
    EXPECT_EQ(same.pixels(), pixels);
}

namespace {

// The exact area average of one channel at an output pixel, in doubles.
double areaAverage(const Image& source, int channel, PixelSize target, int x, int y) {
    const double sx = static_cast<double>(source.width()) / target.width;
    const double sy = static_cast<double>(source.height()) / target.height;
    double sum = 0;
    // The check against the height is needed for the last output row, where rounding can put (y +
    // 1) * sy slightly above the height and the loop would read a row that does not exist. The
    // column loop does the same with the width.
    for (int v = static_cast<int>(y * sy); v < source.height() && v < (y + 1) * sy; ++v) {
        const double h = std::min<double>(v + 1, (y + 1) * sy) - std::max<double>(v, y * sy);
        for (int u = static_cast<int>(x * sx); u < source.width() && u < (x + 1) * sx; ++u) {
            const double w = std::min<double>(u + 1, (x + 1) * sx) - std::max<double>(u, x * sx);
            sum += source.row(v)[u * 4 + channel] * w * h;
        }
    }
    return sum / (sx * sy);
}

// Every channel varies differently across the picture, so any misplaced row or column shows.
Image ramps(int width, int height) {
    Image image(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* pixel = image.row(y) + x * 4;
            // Runs from 0 at the left to 255 at the right; the max avoids dividing by zero when
            // the picture is one pixel wide.
            pixel[0] = static_cast<std::uint8_t>(x * 255 / std::max(1, width - 1));
            pixel[1] = static_cast<std::uint8_t>(y * 255 / std::max(1, height - 1));
            // Wrapping at 256 adds hard jumps, which show a misweighted neighbour more clearly
            // than a smooth ramp.
            pixel[2] = static_cast<std::uint8_t>((x * 7 + y * 13) % 256);
            pixel[3] = 255;
        }
    }
    return image;
}

} // namespace

TEST(AreaResize, RowsFedOneByOneGiveTheAreaAverageAtEveryScale) {
    // The sizes run from 200 to 199 columns, where nearly every output pixel straddles two source
    // pixels, to 3 x 40 at 1, where all 120 pixels fold into one.
    struct Case {
        int width, height, maxPixels;
    };
    // Scales just above 1 let one source row reach two output rows; large ones many source rows one.
    const Case cases[] = {{200, 150, 199}, {150, 200, 149}, {301, 177, 100}, {7, 5, 3}, {5, 4, 4}, {3, 40, 1}, {997, 13, 61}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " at " + std::to_string(c.maxPixels));
        const Image source = ramps(c.width, c.height);
        AreaResizer resizer(c.width, c.height, c.maxPixels);
        for (int y = 0; y < c.height; ++y) resizer.addRow(source.row(y));
        const Image resized = std::move(resizer).finish();
        const PixelSize size = fittedSize(c.width, c.height, c.maxPixels);
        ASSERT_EQ((PixelSize{resized.width(), resized.height()}), size);
        int worst = 0;
        for (int y = 0; y < size.height; ++y) {
            for (int x = 0; x < size.width; ++x) {
                for (int channel = 0; channel < 4; ++channel) {
                    const double expected = areaAverage(source, channel, size, x, y);
                    // Adding 0.5 before the cast rounds the difference to the nearest level, so
                    // anything below 1.5 counts as 1 at most and passes. The reference is not
                    // rounded to a byte, which alone can account for half a level.
                    worst = std::max(worst, static_cast<int>(std::abs(resized.row(y)[x * 4 + channel] - expected) + 0.5));
                }
            }
        }
        EXPECT_LE(worst, 1);
    }
}

TEST(AreaResize, RowsNeverGivenComeOutTransparentBlack) {
    for (const int maxPixels : {100, 50}) { // copied, and scaled
        SCOPED_TRACE(maxPixels);
        const Image source = Pictures::filled(100, 80, Pictures::white);
        AreaResizer resizer(100, 80, maxPixels);
        // Only the upper 40 of 80 rows are given. The samples at 0.1 and 0.9 of the height stay
        // clear of the border between given and missing rows.
        for (int y = 0; y < 40; ++y) resizer.addRow(source.row(y));
        const Image partial = std::move(resizer).finish();
        EXPECT_EQ(Pictures::colourAt(partial, 0.5, 0.1), Pictures::white);
        EXPECT_EQ(Pictures::colourAt(partial, 0.5, 0.9), (Pictures::Colour{0, 0, 0, 0}));
    }
}
