#pragma once

#include <cstdint>

namespace SelvoKit {

// Every decoder refuses pictures beyond these bounds instead of exhausting memory.
inline constexpr std::int64_t maxPixelCount = 250'000'000;
inline constexpr std::int64_t maxPixelSide = 65'535;

// A file is read into memory whole only up to this size; beyond it, it is taken for something other than a photo.
inline constexpr std::uint64_t maxWholeReadBytes = std::uint64_t{512} << 20;

constexpr bool withinPixelLimit(std::int64_t width, std::int64_t height) {
    return width >= 1 && height >= 1 && width <= maxPixelSide && height <= maxPixelSide &&
           width * height <= maxPixelCount;
}

} // namespace SelvoKit
