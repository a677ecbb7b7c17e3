#pragma once

#include "SelvoKit/Image.h"

namespace SelvoKit {

struct PixelSize {
    int width = 0;
    int height = 0;
    bool operator==(const PixelSize&) const = default;
};

// The size of a `width` × `height` picture scaled down so that its long side is at most `maxPixels`,
// proportions kept, each side at least 1; a picture already within the bound keeps its size.
PixelSize fittedSize(int width, int height, int maxPixels);

// `image` scaled down to `fittedSize(…, maxPixels)` by averaging the area each new pixel covers; the image
// itself when it already fits.
Image areaResized(Image image, int maxPixels);

} // namespace SelvoKit
