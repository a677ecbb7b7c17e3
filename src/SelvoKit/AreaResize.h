#pragma once

#include "SelvoKit/Image.h"

#include <cstdint>
#include <memory>

namespace SelvoKit {

struct PixelSize {
    int width = 0;
    int height = 0;
    bool operator==(const PixelSize&) const = default;
};

// The size of a `width` × `height` picture scaled down so that its long side is at most `maxPixels`,
// proportions kept, each side at least 1; a picture already within the bound keeps its size.
PixelSize fittedSize(int width, int height, int maxPixels);

// Scales a picture down to `fittedSize(…, maxPixels)` as its rows arrive from the top, averaging the area each
// new pixel covers, so a decoder never needs to hold more than a row of the source: besides the result, it
// keeps two rows of sums. A picture that fits is copied row by row.
class AreaResizer {
public:
    AreaResizer(int width, int height, int maxPixels);
    AreaResizer(AreaResizer&&) noexcept;
    ~AreaResizer();

    // The next source row: `width` premultiplied RGBA pixels.
    void addRow(const std::uint8_t* row);
    // The result; rows the missing source rows would have made come out transparent black.
    Image finish() &&;

private:
    struct Axes;
    std::unique_ptr<Axes> axes;
    Image result;
    int added = 0;
};

// `image` scaled down to `fittedSize(…, maxPixels)` by averaging the area each new pixel covers; the image
// itself when it already fits.
Image areaResized(Image image, int maxPixels);

} // namespace SelvoKit
