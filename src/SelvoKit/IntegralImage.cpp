/*
 * Builds the table of running sums in one pass over the picture.
 */
#include "SelvoKit/IntegralImage.h"

namespace SelvoKit {

IntegralImage::IntegralImage(const GreyImage& grey)
    : width_(grey.width), height_(grey.height), sums_((static_cast<std::size_t>(grey.width) + 1) * (grey.height + 1)) {
    for (int y = 0; y < height_; ++y) {
        const std::uint8_t* pixels = grey.row(y);
        std::uint64_t rowSum = 0;
        const std::size_t above = static_cast<std::size_t>(y) * stride();
        for (int x = 0; x < width_; ++x) {
            rowSum += pixels[x];
            // Row 0 and column 0 keep their initial zeros. For rows 1 2 and 3 4, the last entry is
            // 3 + 7 = 10.
            sums_[above + stride() + x + 1] = sums_[above + x + 1] + rowSum;
        }
    }
}

} // namespace SelvoKit
