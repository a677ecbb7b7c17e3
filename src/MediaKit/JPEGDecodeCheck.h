#pragma once

#include <cstdint>
#include <span>

namespace MediaKit {

// True when libjpeg-turbo decodes the picture, at 1/8 scale (warnings about damaged picture data allowed; the
// JPEG repair and diagnosis judge damage with `jpegDamage` instead).
// Pictures of more than `maxDecodedPixels` pixels, and progressive ones with an absurd number of scans, are refused
// rather than decoded.
bool jpegDecodes(std::span<const std::uint8_t> jpeg);

inline constexpr std::uint64_t maxDecodedPixels = std::uint64_t{1} << 30;

} // namespace MediaKit
