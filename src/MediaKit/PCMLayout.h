#pragma once

#include "MediaKit/Movie.h"

#include <cstdint>
#include <optional>

namespace MediaKit {

// Uncompressed sound whose samples all have one size, so that any run of bytes of a multiple of that size
// can be cut back into samples.
struct PCMLayout {
    std::uint32_t bytesPerSample = 0; // never 0

    static std::optional<PCMLayout> of(const Track& track);
};

} // namespace MediaKit
