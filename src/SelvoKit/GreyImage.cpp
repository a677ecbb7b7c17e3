/*
 * Scales pictures to 8-bit grey bitmaps by area averaging, from an RGBA image or from part of
 * another grey bitmap. Both entry points hand the resampler a callback that fills one source row
 * with grey floats. The resampler works out the weights for columns and rows separately, narrows
 * every source row first, then combines the narrowed rows into the new ones.
 */
#include "SelvoKit/GreyImage.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace SelvoKit {
namespace {

// The source pixels that one new pixel covers, with the share each has in it.
struct Span {
    // Source index that weights[0] belongs to; the following weights go with the following pixels.
    int first = 0;
    std::vector<float> weights;
};

// Maps each new pixel to the stretch of source it covers, its weights adding up to about 1. From 5
// pixels to 2 the scale is 2.5: pixel 0 covers 0 to 2.5 with weights 0.4, 0.4, 0.2, and pixel 1
// covers 2.5 to 5 from index 2 with 0.2, 0.4, 0.4.
std::vector<Span> areaSpans(int from, int to) {
    std::vector<Span> spans(static_cast<std::size_t>(to));
    const double scale = static_cast<double>(from) / to;
    for (int i = 0; i < to; ++i) {
        const double start = i * scale;
        const double end = (i + 1) * scale;
        auto& span = spans[static_cast<std::size_t>(i)];
        span.first = std::min(static_cast<int>(start), from - 1);
        // Rounding up and taking 1 leaves out a pixel that `end` merely touches: an end of 2.0
        // gives 1, an end of 2.5 gives 2. The clamp keeps rounding errors from leading past the
        // source.
        const int last = std::clamp(static_cast<int>(std::ceil(end)) - 1, span.first, from - 1);
        for (int j = span.first; j <= last; ++j) {
            const double covered = std::min(end, j + 1.0) - std::max(start, static_cast<double>(j));
            span.weights.push_back(static_cast<float>(std::max(covered, 0.0) / scale));
        }
    }
    return spans;
}

// Resamples a sourceWidth × sourceHeight grey picture, read one row at a time, by area averaging.
GreyImage resampled(int sourceWidth, int sourceHeight, int width, int height,
                    const std::function<void(int y, float* row)>& readRow) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    GreyImage grey{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height)};
    // A source without pixels gives a bitmap of the requested size, all zero.
    if (sourceWidth < 1 || sourceHeight < 1) return grey;
    const auto columns = areaSpans(sourceWidth, width);
    const auto rows = areaSpans(sourceHeight, height);

    std::vector<float> source(static_cast<std::size_t>(sourceWidth));
    // Holds every source row at the new width, since the second pass may use one source row for
    // several new rows.
    std::vector<float> narrowed(static_cast<std::size_t>(sourceHeight) * width);
    for (int y = 0; y < sourceHeight; ++y) {
        readRow(y, source.data());
        float* out = narrowed.data() + static_cast<std::size_t>(y) * width;
        for (int x = 0; x < width; ++x) {
            const auto& span = columns[static_cast<std::size_t>(x)];
            float sum = 0;
            for (std::size_t k = 0; k < span.weights.size(); ++k) sum += span.weights[k] * source[span.first + k];
            out[x] = sum;
        }
    }

    std::vector<float> sum(static_cast<std::size_t>(width));
    for (int y = 0; y < height; ++y) {
        const auto& span = rows[static_cast<std::size_t>(y)];
        std::fill(sum.begin(), sum.end(), 0.0f);
        for (std::size_t k = 0; k < span.weights.size(); ++k) {
            const float* in = narrowed.data() + (span.first + k) * static_cast<std::size_t>(width);
            for (int x = 0; x < width; ++x) sum[x] += span.weights[k] * in[x];
        }
        auto* out = grey.pixels.data() + static_cast<std::size_t>(y) * width;
        // Adding 0.5 before the cast cuts off the fraction rounds to nearest: 127.6 becomes 128.1,
        // then 128.
        for (int x = 0; x < width; ++x) out[x] = static_cast<std::uint8_t>(std::clamp(sum[x] + 0.5f, 0.0f, 255.0f));
    }
    return grey;
}

} // namespace

GreyImage greyImage(const Image& image, int width, int height) {
    return resampled(image.width(), image.height(), width, height, [&](int y, float* row) {
        const std::uint8_t* rgba = image.row(y);
        for (int x = 0; x < image.width(); ++x, rgba += 4)
            row[x] = 0.299f * rgba[0] + 0.587f * rgba[1] + 0.114f * rgba[2];
    });
}

GreyImage greyCrop(const GreyImage& grey, int left, int top, int cropWidth, int cropHeight, int width, int height) {
    // Clipping moves the edges and not the size: left -10 with a crop width of 30 gives columns 0
    // to 20, and those 20 are stretched over the full new width.
    const int x0 = std::clamp(left, 0, grey.width);
    const int y0 = std::clamp(top, 0, grey.height);
    const int x1 = std::clamp(left + cropWidth, 0, grey.width);
    const int y1 = std::clamp(top + cropHeight, 0, grey.height);
    if (x1 <= x0 || y1 <= y0) return {};
    return resampled(x1 - x0, y1 - y0, width, height, [&](int y, float* row) {
        const std::uint8_t* in = grey.row(y0 + y) + x0;
        for (int x = 0; x < x1 - x0; ++x) row[x] = in[x];
    });
}

} // namespace SelvoKit
