#include "SelvoKit/AreaResize.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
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
    std::vector<std::size_t> offset;

    AxisWeights(int source, int target) : first(target), count(target), offset(target) {
        const double scale = static_cast<double>(source) / target;
        for (int o = 0; o < target; ++o) {
            const double begin = o * scale;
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
            weights[largest] += (1 << weightBits) - sum; // rounding never shifts the overall brightness
        }
    }
};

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

PixelSize fittedSize(int width, int height, int maxPixels) {
    const int longSide = std::max(width, height);
    if (longSide <= maxPixels) return {width, height};
    const auto scaled = [&](int side) {
        return std::max(1, static_cast<int>(std::lround(static_cast<double>(side) * maxPixels / longSide)));
    };
    return width >= height ? PixelSize{maxPixels, scaled(height)} : PixelSize{scaled(width), maxPixels};
}

Image areaResized(Image image, int maxPixels) {
    const PixelSize size = fittedSize(image.width(), image.height(), maxPixels);
    if (size == PixelSize{image.width(), image.height()}) return image;

    const AxisWeights columns(image.width(), size.width);
    const AxisWeights rows(image.height(), size.height);
    const std::size_t rowValues = static_cast<std::size_t>(size.width) * 4;
    std::vector<std::uint16_t> resizedRow(rowValues), carriedRow(rowValues);
    std::vector<std::int32_t> sums(rowValues);
    int carriedIndex = -1;

    Image result(size.width, size.height);
    for (int y = 0; y < size.height; ++y) {
        std::fill(sums.begin(), sums.end(), 0);
        const std::int32_t* weight = &rows.weights[rows.offset[y]];
        for (int k = 0; k < rows.count[y]; ++k) {
            const int sourceRow = rows.first[y] + k;
            const std::uint16_t* values = carriedRow.data();
            if (sourceRow != carriedIndex) {
                resizeRow(image.row(sourceRow), columns, resizedRow.data());
                values = resizedRow.data();
                if (k == rows.count[y] - 1) { // the next output row may start on this source row
                    std::swap(resizedRow, carriedRow);
                    carriedIndex = sourceRow;
                    values = carriedRow.data();
                }
            }
            for (std::size_t i = 0; i < rowValues; ++i) sums[i] += values[i] * weight[k];
        }
        constexpr int shift = weightBits + intermediateBits;
        constexpr std::int32_t half = 1 << (shift - 1);
        std::uint8_t* target = result.row(y);
        for (std::size_t i = 0; i < rowValues; ++i) {
            target[i] = static_cast<std::uint8_t>(std::clamp((sums[i] + half) >> shift, 0, 255));
        }
    }
    return result;
}

} // namespace SelvoKit
