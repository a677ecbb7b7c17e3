#pragma once

#include <cstdint>
#include <span>

namespace MediaKit {

// What libjpeg finds wrong with a picture's data when it decodes it (at 1/8 scale), as the JPEG repair and
// diagnosis judge it: unlike a preview, a picture that shows despite damaged data fails here.
enum class JPEGDamage {
    none,    // decoded whole (warnings about metadata aside)
    cutOff,  // the picture data stops before the picture is whole, and nothing else is wrong
    damaged, // the decoder fails, or finds data it cannot read or does not need
};

// Pictures of more than `maxDecodedPixels` pixels, and progressive ones with an absurd number of scans, count
// as damaged rather than being decoded.
JPEGDamage jpegDamage(std::span<const std::uint8_t> jpeg);

} // namespace MediaKit
