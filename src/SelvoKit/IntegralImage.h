#pragma once

#include "SelvoKit/GreyImage.h"

#include <cstdint>
#include <vector>

namespace SelvoKit {

// The sums of a grey picture's pixels over any rectangle, each in constant time.
class IntegralImage {
public:
    explicit IntegralImage(const GreyImage& grey);

    int width() const { return width_; }
    int height() const { return height_; }

    // The sum over the `width` × `height` pixels from (x, y); the rectangle must lie inside the picture.
    std::uint64_t sum(int x, int y, int width, int height) const {
        const auto at = [&](int column, int row) { return sums_[static_cast<std::size_t>(row) * stride() + column]; };
        return at(x + width, y + height) - at(x, y + height) - at(x + width, y) + at(x, y);
    }

private:
    std::size_t stride() const { return static_cast<std::size_t>(width_) + 1; }

    int width_;
    int height_;
    std::vector<std::uint64_t> sums_; // (width + 1) × (height + 1), a zero row and column first
};

} // namespace SelvoKit
