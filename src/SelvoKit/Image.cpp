/*
 * Allocates the pixel buffer of a picture and converts straight RGBA to premultiplied in place.
 */
#include "SelvoKit/Image.h"

namespace SelvoKit {

Image::Image(int width, int height)
    : width_(width), height_(height),
      pixels_(std::make_unique_for_overwrite<std::uint8_t[]>(static_cast<std::size_t>(width) * 4 *
                                                               static_cast<std::size_t>(height))) {}

void premultiply(std::uint8_t* pixels, std::size_t count) {
    std::uint8_t* pixel = pixels;
    const std::uint8_t* end = pixel + count * 4;
    for (; pixel != end; pixel += 4) {
        const unsigned alpha = pixel[3];
        // Opaque pixels would come out unchanged.
        if (alpha == 255) continue;
        // Adding 127 rounds to nearest: colour 50 at alpha 100 gives 5127 / 255 = 20, not 19.
        for (int c = 0; c < 3; ++c) pixel[c] = static_cast<std::uint8_t>((pixel[c] * alpha + 127) / 255);
    }
}

} // namespace SelvoKit
