#pragma once

#include <cstdint>

namespace SelvoKit {

// Every decoder refuses pictures beyond these bounds instead of exhausting memory.
inline constexpr std::int64_t maxPixelCount = 250'000'000;
inline constexpr std::int64_t maxPixelSide = 65'535;

constexpr bool withinPixelLimit(std::int64_t width, std::int64_t height) {
    return width >= 1 && height >= 1 && width <= maxPixelSide && height <= maxPixelSide &&
           width * height <= maxPixelCount;
}

} // namespace SelvoKit
