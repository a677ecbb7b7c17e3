/*
 * Scores a grey picture by the variance of its Laplacian in the sharpest of its tiles, so a small
 * sharp subject is not averaged away by a blurred background. Interior rows are filtered one at a
 * time into a reused buffer, whose runs are added to the tiles they cross; variances are taken
 * once all rows are in. A picture with a side under 3 pixels has no interior and scores 0.
 */
#include "SelvoKit/SharpnessMeasure.h"

#include <algorithm>
#include <array>

namespace SelvoKit {
namespace {

constexpr int tilesPerSide = 4;
constexpr std::size_t lanes = 8;

struct RunSums {
    float sum = 0;
    float squares = 0;
};

// Sum and sum of squares of a run in single precision, in independent lanes so that the compiler can
// vectorise the loop without reordering any one lane's additions.
RunSums runSums(const float* values, int count) {
    std::array<float, lanes> sums{};
    std::array<float, lanes> squares{};
    const auto n = static_cast<std::size_t>(count);
    std::size_t i = 0;
    for (; i + lanes <= n; i += lanes) {
        for (std::size_t k = 0; k < lanes; ++k) {
            sums[k] += values[i + k];
            squares[k] += values[i + k] * values[i + k];
        }
    }
    // Fewer than eight values are left, so k stays within the lanes: of 11 values, the last three
    // go to lanes 0 to 2.
    for (std::size_t k = 0; i < n; ++i, ++k) {
        sums[k] += values[i];
        squares[k] += values[i] * values[i];
    }
    RunSums total;
    for (std::size_t k = 0; k < lanes; ++k) {
        total.sum += sums[k];
        total.squares += squares[k];
    }
    return total;
}

// Double precision, because a tile gathers many rows and a large single-precision total would
// swallow small additions.
struct TileTotals {
    double sum = 0;
    double squares = 0;
    long count = 0;
};

} // namespace

double laplacianSharpness(const GreyImage& grey) {
    const int width = grey.width;
    const int height = grey.height;
    // Tile t covers [max(1, ⌊t·n/4⌋), min(⌊(t+1)·n/4⌋, n − 1)) along a side of n pixels.
    const auto tileStart = [](int t, int n) { return std::max(1, t * n / tilesPerSide); };
    // A tile ends where the next begins, and the border pixels are left out because they lack a
    // neighbour. A side of 10 gives 1, 2 to 4, 5 to 6 and 7 to 8.
    const auto tileEnd = [](int t, int n) { return std::min((t + 1) * n / tilesPerSide, n - 1); };

    std::array<TileTotals, tilesPerSide * tilesPerSide> tiles{};
    std::vector<float> laplacian(static_cast<std::size_t>(std::max(width, 0)));
    for (int tileRow = 0; tileRow < tilesPerSide; ++tileRow) {
        for (int y = tileStart(tileRow, height); y < tileEnd(tileRow, height); ++y) {
            const std::uint8_t* above = grey.row(y - 1);
            const std::uint8_t* here = grey.row(y);
            const std::uint8_t* below = grey.row(y + 1);
            for (int x = 1; x < width - 1; ++x) {
                // Four neighbours minus four times the centre: flat areas give 0, while a centre
                // of 10 among neighbours of 12 gives 8.
                laplacian[x] = (((float(here[x - 1]) + float(here[x + 1])) + float(above[x])) + float(below[x])) +
                               (-4.0f * float(here[x]));
            }
            for (int column = 0; column < tilesPerSide; ++column) {
                const int x0 = tileStart(column, width);
                const int x1 = tileEnd(column, width);
                if (x1 <= x0) continue;
                const auto run = runSums(laplacian.data() + x0, x1 - x0);
                auto& tile = tiles[static_cast<std::size_t>(tileRow * tilesPerSide + column)];
                tile.sum += run.sum;
                tile.squares += run.squares;
                tile.count += x1 - x0;
            }
        }
    }

    double sharpest = 0;
    for (const auto& tile : tiles) {
        // Very small pictures leave some tiles without pixels, which would divide by zero below.
        if (tile.count == 0) continue;
        const double mean = tile.sum / tile.count;
        // Variance as the mean of the squares minus the square of the mean: the values 4 and -4
        // give 16 - 0 = 16.
        sharpest = std::max(sharpest, tile.squares / tile.count - mean * mean);
    }
    return sharpest;
}

} // namespace SelvoKit
