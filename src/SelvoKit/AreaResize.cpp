/*
 * Shrinks four-channel, 8-bit images by averaging the source area under each output pixel, taking
 * source rows one at a time so the full-size image need not be in memory. Each row is first
 * narrowed across by resizeRow, then added with its vertical weight to the sums of the output rows
 * it touches; an output row is written once its last source row has arrived. The arithmetic is
 * fixed-point, with weights worked out beforehand for each axis. Rows must come from top to
 * bottom, and finish comes last.
 */
#include "SelvoKit/AreaResize.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace SelvoKit {
namespace {

constexpr int weightBits = 14;       // each axis' weights sum to 1 << weightBits
constexpr int intermediateBits = 7;  // extra precision kept between the two passes

// For every output pixel along one axis: the first source pixel it covers and the fixed-point share of
// each covered source pixel.
struct AxisWeights {
    std::vector<int> first;
    std::vector<int> count;
    std::vector<std::int32_t> weights; // count[o] entries per output o, in order
    // Where each output's run begins in weights, needed because runs differ in length.
    std::vector<std::size_t> offset;

    // Expects target to be no larger than source. For 3 pixels to 2 the scale is 1.5: output 0
    // covers source 0 fully and half of source 1, giving weights 10923 and 5461; output 1 covers
    // the other half and source 2.
    AxisWeights(int source, int target) : first(target), count(target), offset(target) {
        const double scale = static_cast<double>(source) / target;
        for (int o = 0; o < target; ++o) {
            const double begin = o * scale;
            // The product can land slightly past the edge through rounding, so end is held to the
            // source size.
            const double end = std::min<double>(source, (o + 1) * scale);
            const int from = static_cast<int>(begin);
            const int to = std::min(source, static_cast<int>(std::ceil(end)));
            first[o] = from;
            count[o] = to - from;
            offset[o] = weights.size();
            std::int32_t sum = 0;
            std::size_t largest = weights.size();
            for (int i = from; i < to; ++i) {
                const double covered = std::min<double>(i + 1, end) - std::max<double>(i, begin);
                const auto weight = static_cast<std::int32_t>(std::lround(covered / scale * (1 << weightBits)));
                if (weights.size() == largest || weight > weights[largest]) largest = weights.size();
                weights.push_back(weight);
                sum += weight;
            }
            // The largest share takes the rounding error, where it matters least. For 3 pixels to
            // 1 each weight rounds to 5461, which sums to 16383, so the first becomes 5462.
            weights[largest] += (1 << weightBits) - sum; // rounding never shifts the overall brightness
        }
    }

    int last(int o) const { return first[o] + count[o] - 1; }
    std::int32_t weight(int o, int source) const { return weights[offset[o] + static_cast<std::size_t>(source - first[o])]; }
};

// The result keeps 7 fraction bits: a full 255 becomes 255 * 128 = 32640, which fits 16 bits.
// Adding half before the shift rounds to nearest.
void resizeRow(const std::uint8_t* source, const AxisWeights& columns, std::uint16_t* target) {
    const int width = static_cast<int>(columns.first.size());
    for (int x = 0; x < width; ++x) {
        const std::uint8_t* pixel = source + static_cast<std::size_t>(columns.first[x]) * 4;
        const std::int32_t* weight = &columns.weights[columns.offset[x]];
        std::int32_t r = 0, g = 0, b = 0, a = 0;
        for (int k = 0; k < columns.count[x]; ++k, pixel += 4) {
            r += pixel[0] * weight[k];
            g += pixel[1] * weight[k];
            b += pixel[2] * weight[k];
            a += pixel[3] * weight[k];
        }
        constexpr int shift = weightBits - intermediateBits;
        constexpr std::int32_t half = 1 << (shift - 1);
        target[x * 4 + 0] = static_cast<std::uint16_t>((r + half) >> shift);
        target[x * 4 + 1] = static_cast<std::uint16_t>((g + half) >> shift);
        target[x * 4 + 2] = static_cast<std::uint16_t>((b + half) >> shift);
        target[x * 4 + 3] = static_cast<std::uint16_t>((a + half) >> shift);
    }
}

} // namespace

// Keeps the proportions and never enlarges: 6000 by 4000 at 768 gives 768 by 512. A very thin
// image, such as 10000 by 1, would round to a height of 0, so the short side is held to at least
// 1.
PixelSize fittedSize(int width, int height, int maxPixels) {
    const int longSide = std::max(width, height);
    if (longSide <= maxPixels) return {width, height};
    const auto scaled = [&](int side) {
        return std::max(1, static_cast<int>(std::lround(static_cast<double>(side) * maxPixels / longSide)));
    };
    return width >= height ? PixelSize{maxPixels, scaled(height)} : PixelSize{scaled(width), maxPixels};
}

// Shrinking never lets one source row reach more than two output rows, so two rows of sums suffice: the
// lowest output row not yet written and the one after it.
struct AreaResizer::Axes {
    AxisWeights columns;
    AxisWeights rows;
    std::vector<std::uint16_t> resizedRow;
    std::vector<std::int32_t> sums[2];
    // Output rows before this one are finished; sums[0] belongs to this row and sums[1] to the
    // next.
    int nextOutput = 0;

    // The sums take their length from resizedRow, which must therefore stay declared before them.
    Axes(PixelSize source, PixelSize target)
        : columns(source.width, target.width), rows(source.height, target.height),
          resizedRow(static_cast<std::size_t>(target.width) * 4),
          sums{std::vector<std::int32_t>(resizedRow.size()), std::vector<std::int32_t>(resizedRow.size())} {}
};

AreaResizer::AreaResizer(int width, int height, int maxPixels)
    : result([&] {
          const PixelSize size = fittedSize(width, height, maxPixels);
          return Image(size.width, size.height);
      }()) {
    // Without axes the size is unchanged, and addRow copies rows straight through.
    if (result.width() != width || result.height() != height)
        axes = std::make_unique<Axes>(PixelSize{width, height}, PixelSize{result.width(), result.height()});
}

// Defined here, where Axes is complete, as destroying it through its unique_ptr requires.
AreaResizer::AreaResizer(AreaResizer&&) noexcept = default;
AreaResizer::~AreaResizer() = default;

void AreaResizer::addRow(const std::uint8_t* row) {
    const int source = added++;
    if (!axes) {
        // Rows beyond the image's height are ignored.
        if (source < result.height()) std::memcpy(result.row(source), row, result.bytesPerRow());
        return;
    }
    Axes& a = *axes;
    const int outputs = result.height();
    if (a.nextOutput >= outputs || source > a.rows.last(outputs - 1)) return;
    resizeRow(row, a.columns, a.resizedRow.data());
    // Stops at an output row that starts further down. When 3 rows become 2, source row 1 lies
    // half in each output, so it goes into both sums.
    for (int o = a.nextOutput; o < std::min(outputs, a.nextOutput + 2) && a.rows.first[o] <= source; ++o) {
        if (source > a.rows.last(o)) continue;
        const std::int32_t weight = a.rows.weight(o, source);
        std::vector<std::int32_t>& sums = a.sums[o - a.nextOutput];
        for (std::size_t i = 0; i < sums.size(); ++i) sums[i] += a.resizedRow[i] * weight;
    }
    while (a.nextOutput < outputs && a.rows.last(a.nextOutput) <= source) {
        // Removes the scale of both passes at once. The largest sum, 32640 * 16384, is about 535
        // million and fits 32 bits.
        constexpr int shift = weightBits + intermediateBits;
        constexpr std::int32_t half = 1 << (shift - 1);
        std::uint8_t* target = result.row(a.nextOutput);
        std::vector<std::int32_t>& sums = a.sums[0];
        for (std::size_t i = 0; i < sums.size(); ++i) {
            target[i] = static_cast<std::uint8_t>(std::clamp((sums[i] + half) >> shift, 0, 255));
        }
        // Cleared before the swap, so the next row's partial sums move to the front and an empty
        // buffer waits behind them.
        std::fill(sums.begin(), sums.end(), 0);
        std::swap(a.sums[0], a.sums[1]);
        ++a.nextOutput;
    }
}

Image AreaResizer::finish() && {
    // If too few rows were added, the output rows not completed become zero bytes, and a partly
    // summed one is dropped.
    const int written = axes ? axes->nextOutput : std::min(added, result.height());
    for (int y = written; y < result.height(); ++y) std::memset(result.row(y), 0, result.bytesPerRow());
    return std::move(result);
}

Image areaResized(Image image, int maxPixels) {
    // An image that already fits is handed back without resampling.
    if (fittedSize(image.width(), image.height(), maxPixels) == PixelSize{image.width(), image.height()}) return image;
    AreaResizer resizer(image.width(), image.height(), maxPixels);
    for (int y = 0; y < image.height(); ++y) resizer.addRow(image.row(y));
    return std::move(resizer).finish();
}

} // namespace SelvoKit
