#include "SelvoKit/Orientation.h"

#include <cstddef>
#include <cstring>

namespace SelvoKit {
namespace {

// Where the source pixel (u, v) lands in the target, counted in pixels: origin + u × du + v × dv.
struct Placement {
    std::ptrdiff_t origin, du, dv;
};

Placement placement(int orientation, std::ptrdiff_t w, std::ptrdiff_t h, std::ptrdiff_t targetWidth) {
    const std::ptrdiff_t tw = targetWidth;
    switch (orientation) {
    case 2: return {w - 1, -1, tw};                      // mirrored left to right
    case 3: return {(h - 1) * tw + w - 1, -1, -tw};      // turned 180°
    case 4: return {(h - 1) * tw, 1, -tw};               // mirrored top to bottom
    case 5: return {0, tw, 1};                           // mirrored across the main diagonal
    case 6: return {h - 1, tw, -1};                      // turned 90° clockwise
    case 7: return {(w - 1) * tw + h - 1, -tw, -1};      // mirrored across the other diagonal
    case 8: return {(w - 1) * tw, -tw, 1};               // turned 90° counter-clockwise
    default: return {0, 1, tw};
    }
}

} // namespace

Image uprightCopy(const Image& image, int orientation) {
    const int w = image.width();
    const int h = image.height();
    const bool swapsSides = orientation >= 5 && orientation <= 8;
    Image result(swapsSides ? h : w, swapsSides ? w : h);
    const Placement place = placement(orientation, w, h, result.width());
    std::uint8_t* target = result.pixels();
    for (int v = 0; v < h; ++v) {
        const std::uint8_t* source = image.row(v);
        std::ptrdiff_t index = place.origin + v * place.dv;
        for (int u = 0; u < w; ++u, index += place.du) std::memcpy(target + index * 4, source + u * 4, 4);
    }
    return result;
}

} // namespace SelvoKit
