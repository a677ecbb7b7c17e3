#include "SelvoKit/AreaResize.h"

#include "Pictures.h"

#include <gtest/gtest.h>

using namespace SelvoKit;

TEST(AreaResize, FittedSizeBoundsTheLongSideAndKeepsProportions) {
    struct Case {
        int width, height, maxPixels;
        PixelSize expected;
    };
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
    const Image half = areaResized(std::move(stripes), 4);
    ASSERT_EQ(half.width(), 4);
    ASSERT_EQ(half.height(), 2);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 4; ++x) {
            EXPECT_TRUE(Pictures::near(Pictures::colourAt(half, (x + 0.5) / 4, (y + 0.5) / 2), {128, 128, 128, 255}, 1));
        }
    }
}

TEST(AreaResize, KeepsColoursInPlaceAtUnevenScales) {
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
    const std::uint8_t* pixels = small.pixels();
    const Image same = areaResized(std::move(small), 40);
    EXPECT_EQ(same.pixels(), pixels);
}
