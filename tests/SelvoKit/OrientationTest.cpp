/*
 * Tests how pictures are turned upright for their orientation number. A tiny picture with numbered
 * pixels checks orientations 2 to 8 pixel by pixel, and a larger one in four colours confirms the
 * direction of a turn in visible terms. Numbers outside that range must hand back the same image
 * object.
 */
#include "SelvoKit/Orientation.h"
#include "SelvoKit/PreviewLoader.h"

#include "Pictures.h"

#include <gtest/gtest.h>

#include <memory>

using namespace SelvoKit;

namespace {

// A 3 × 2 picture whose pixels carry their own column and row.
Image labelled() {
    // Unequal sides make a mix-up of width and height visible, and each of the six pixels has a
    // different label.
    Image image(3, 2);
    for (int v = 0; v < 2; ++v) {
        for (int u = 0; u < 3; ++u) {
            std::uint8_t* pixel = image.row(v) + u * 4;
            pixel[0] = static_cast<std::uint8_t>(u);
            pixel[1] = static_cast<std::uint8_t>(v);
            pixel[2] = 0;
            pixel[3] = 255;
        }
    }
    return image;
}

} // namespace

// For each source pixel (u, v) the case gives its column and row in the result. With orientation 6
// the pixel (0, 0) goes to column 2 - 1 - 0 = 1 and row 0, the top right of a picture 2 wide and 3
// high.
TEST(Orientation, EverySourcePixelLandsWhereTheOrientationSays) {
    struct Case {
        int orientation;
        int (*x)(int u, int v);
        int (*y)(int u, int v);
    };
    // As compile-time constants these can be used in the lambdas without a capture, which lets the
    // lambdas convert to plain function pointers.
    constexpr int W = 3, H = 2;
    const Case cases[] = {
        {2, [](int u, int) { return W - 1 - u; }, [](int, int v) { return v; }},
        {3, [](int u, int) { return W - 1 - u; }, [](int, int v) { return H - 1 - v; }},
        {4, [](int u, int) { return u; }, [](int, int v) { return H - 1 - v; }},
        {5, [](int, int v) { return v; }, [](int u, int) { return u; }},
        {6, [](int, int v) { return H - 1 - v; }, [](int u, int) { return u; }},
        {7, [](int, int v) { return H - 1 - v; }, [](int u, int) { return W - 1 - u; }},
        {8, [](int, int v) { return v; }, [](int u, int) { return W - 1 - u; }},
    };
    const Image source = labelled();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.orientation);
        const Image turned = uprightCopy(source, c.orientation);
        // Orientations 5 to 8 exchange rows and columns, so width and height trade places.
        const bool swapped = c.orientation >= 5;
        ASSERT_EQ(turned.width(), swapped ? H : W);
        ASSERT_EQ(turned.height(), swapped ? W : H);
        for (int v = 0; v < H; ++v) {
            for (int u = 0; u < W; ++u) {
                const std::uint8_t* pixel = turned.row(c.y(u, v)) + c.x(u, v) * 4;
                EXPECT_EQ(pixel[0], u);
                EXPECT_EQ(pixel[1], v);
            }
        }
    }
}

TEST(Orientation, UprightKeepsTheVeryImageOutsideTwoToEight) {
    const SharedImage image = std::make_shared<const Image>(labelled());
    // Shared pointers compare by address, so an equal copy of the picture would fail.
    for (int orientation : {1, 0, 9, -1}) EXPECT_EQ(PreviewLoader::upright(image, orientation), image) << orientation;
}

TEST(Orientation, TurningClockwisePutsTheTopRowOnTheRight) {
    const SharedImage image = std::make_shared<const Image>(Pictures::quadrants(600, 400));
    const SharedImage turned = PreviewLoader::upright(image, 6);
    ASSERT_EQ(turned->width(), 400);
    ASSERT_EQ(turned->height(), 600);
    // The top row ran red then green; it is now the right-hand column, top to bottom.
    EXPECT_EQ(Pictures::colourAt(*turned, 0.99, 0.25), Pictures::red);
    // Going down the right-hand column follows the old top row from left to right, so three
    // quarters down is its right, green part.
    EXPECT_EQ(Pictures::colourAt(*turned, 0.99, 0.75), Pictures::green);
    EXPECT_EQ(Pictures::colourAt(*turned, 0.01, 0.25), Pictures::blue);
}
