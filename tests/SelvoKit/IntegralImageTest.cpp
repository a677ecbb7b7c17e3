/*
 * Checks rectangle sums over a tiny grey picture worked out by hand and over a large white one.
 */
#include "SelvoKit/IntegralImage.h"

#include <gtest/gtest.h>

using namespace SelvoKit;

TEST(IntegralImage, SumsAnyRectangle) {
    // 1 2 3
    // 4 5 6
    const IntegralImage sums(GreyImage{3, 2, {1, 2, 3, 4, 5, 6}});
    EXPECT_EQ(sums.width(), 3);
    EXPECT_EQ(sums.height(), 2);
    // For example, two columns from x = 1 over both rows give 2 + 3 + 5 + 6 = 16. A rectangle of
    // no width sums to 0.
    const struct {
        int x, y, width, height;
        std::uint64_t sum;
    } cases[] = {{0, 0, 3, 2, 21}, {1, 1, 1, 1, 5}, {1, 0, 2, 2, 16}, {0, 1, 3, 1, 15}, {2, 0, 0, 2, 0}};
    for (const auto& c : cases) EXPECT_EQ(sums.sum(c.x, c.y, c.width, c.height), c.sum);

    // 10000 × 255 = 2,550,000, far beyond 16 bits.
    const IntegralImage white(GreyImage{100, 100, std::vector<std::uint8_t>(10000, 255)});
    EXPECT_EQ(white.sum(0, 0, 100, 100), 2550000u);
}
