/*
 * A sliding-window search around one face. `confirmed` fetches the shared cascade and hands it to
 * `found`, which keeps the cascade's window fixed and rescales the surroundings of the face once
 * per window size. Accepted windows are mapped back to picture coordinates and counted over all
 * sizes together.
 */
#include "SelvoKit/FaceConfirmation.h"

#include "SelvoKit/LBPCascade.h"

#include <algorithm>
#include <cmath>

namespace SelvoKit::FaceConfirmation {
namespace {

// The picture searched: the face grown by this share of its size on every side.
constexpr double margin = 0.5;
// Window sizes tried, as fractions of the face's width.
constexpr double smallestWindow = 0.6;
constexpr double largestWindow = 1.6;
// Growing by a tenth from 0.6 gives eleven sizes, the last about 1.56.
constexpr double windowStep = 1.1;
// Least overlap (intersection over union) of a window with the face.
constexpr double leastOverlap = 0.3;

// The static is initialised by the first caller while others wait; an absent cascade is kept too,
// so loading is not tried again.
const std::optional<LBPCascade>& sharedCascade() {
    static const auto cascade = LBPCascade::load(cascadeFile);
    return cascade;
}

struct Box {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
};

// Two 10×10 boxes shifted by 5 share 50 of 150, about 0.33, just enough for `leastOverlap`. Boxes
// that only touch give 0.
double overlap(const Box& a, const Box& b) {
    const double across = std::min(a.left + a.width, b.left + b.width) - std::max(a.left, b.left);
    const double down = std::min(a.top + a.height, b.top + b.height) - std::max(a.top, b.top);
    if (across <= 0 || down <= 0) return 0;
    const double shared = across * down;
    return shared / (a.width * a.height + b.width * b.height - shared);
}

bool found(const LBPCascade& cascade, const GreyImage& grey, const PixelRect& face) {
    if (face.width < 1 || face.height < 1) return false;
    // Clipped to the picture: a face 100 wide at left 20 is searched from 0, not -30, to 170.
    const int left = std::max(0, static_cast<int>(std::floor(face.left - margin * face.width)));
    const int top = std::max(0, static_cast<int>(std::floor(face.top - margin * face.height)));
    const int right = std::min(grey.width, static_cast<int>(std::ceil(face.left + (1 + margin) * face.width)));
    const int bottom = std::min(grey.height, static_cast<int>(std::ceil(face.top + (1 + margin) * face.height)));
    if (right <= left || bottom <= top) return false;
    const Box wanted{static_cast<double>(face.left), static_cast<double>(face.top), static_cast<double>(face.width),
                     static_cast<double>(face.height)};

    int windows = 0;
    for (double size = smallestWindow; size <= largestWindow + 1e-9; size *= windowStep) {
        // The searched picture scaled so that a window of `size` × the face's width is the cascade's own.
        const double scale = cascade.windowWidth() / (size * face.width);
        // With a cascade window of 24, a face 100 wide and size 0.6, the scale is 0.4 and
        // surroundings 200 wide shrink to 80.
        const int width = static_cast<int>(std::lround((right - left) * scale));
        const int height = static_cast<int>(std::lround((bottom - top) * scale));
        // Surroundings smaller than one window at this scale have no place to test.
        if (width < cascade.windowWidth() || height < cascade.windowHeight()) continue;
        const IntegralImage sums(greyCrop(grey, left, top, right - left, bottom - top, width, height));
        for (int y = 0; y + cascade.windowHeight() <= height; ++y) {
            for (int x = 0; x + cascade.windowWidth() <= width; ++x) {
                const Box window{left + x / scale, top + y / scale, cascade.windowWidth() / scale,
                                 cascade.windowHeight() / scale};
                // The cheap overlap test runs first, so the cascade is spared windows away from
                // the face.
                if (overlap(window, wanted) < leastOverlap || !cascade.accepts(sums, x, y)) continue;
                if (++windows >= windowsNeeded) return true;
            }
        }
    }
    return false;
}

} // namespace

bool confirmed(const GreyImage& grey, const PixelRect& face) {
    const auto& cascade = sharedCascade();
    return cascade && found(*cascade, grey, face);
}

} // namespace SelvoKit::FaceConfirmation
