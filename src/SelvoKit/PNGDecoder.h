#pragma once

#include "SelvoKit/Image.h"

#include <cstdint>
#include <optional>
#include <span>

namespace SelvoKit {

// Decodes a PNG file's bytes (any bit depth, palette, grey or colour, with or without alpha) with its long side
// at most `maxPixels`. Absent for damaged or truncated files and for pictures beyond the pixel limit.
std::optional<Image> decodePNG(std::span<const std::uint8_t> bytes, int maxPixels);

} // namespace SelvoKit
