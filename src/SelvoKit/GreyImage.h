#pragma once

#include "SelvoKit/Image.h"

#include <cstdint>
#include <vector>

namespace SelvoKit {

// An 8-bit grey bitmap, rows from the top, exactly `width` bytes each.
struct GreyImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;

    const std::uint8_t* row(int y) const { return pixels.data() + static_cast<std::size_t>(y) * width; }
};

// A rectangle of a grey picture, in pixels.
struct PixelRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// `image` drawn into a `width` × `height` grey bitmap (Rec. 601 luminance over black, so premultiplied
// colour needs no division), each new pixel the average of the area it covers. Sizes below 1 count as 1.
GreyImage greyImage(const Image& image, int width, int height);

// The part of `grey` inside the rectangle (clipped to the bitmap) drawn into a `width` × `height` bitmap the
// same way; an empty rectangle gives an empty bitmap.
GreyImage greyCrop(const GreyImage& grey, int left, int top, int cropWidth, int cropHeight, int width, int height);

} // namespace SelvoKit
