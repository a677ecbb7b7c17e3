/*
 * Yields a layout only for uncompressed tracks whose samples all match the first one's size.
 * Refusing empty tracks and zero sizes keeps bytesPerSample usable as a divisor.
 */
#include "MediaKit/PCMLayout.h"

#include "MediaKit/PCMAudio.h"

#include <algorithm>

namespace MediaKit {

std::optional<PCMLayout> PCMLayout::of(const Track& track) {
    if (!isUncompressedAudio(track.codec) || track.samples.empty()) return std::nullopt;
    const std::uint32_t size = track.samples.front().size;
    if (size == 0) return std::nullopt;
    const bool uniform =
        std::all_of(track.samples.begin(), track.samples.end(), [&](const Sample& s) { return s.size == size; });
    if (!uniform) return std::nullopt;
    return PCMLayout{size};
}

} // namespace MediaKit
