#pragma once

#include "MediaKit/FourCC.h"
#include "MediaKit/Movie.h"

#include <cstdint>
#include <optional>
#include <span>

namespace MediaKit {

// The sample-entry codes of uncompressed sound.
bool isUncompressedAudio(FourCC codec);

// Sound whose samples each hold a set number of sound frames (uncompressed, or counted a frame a sample), so
// that a sample's duration follows from its bytes and cannot be changed.
bool hasFixedSampleDurations(const Track& track);

// Bytes of one sound frame (all channels) as a QuickTime sound description of version 0, 1 or 2 gives it;
// nothing when the entry does not say.
std::optional<std::uint32_t> bytesPerFrame(std::span<const std::uint8_t> soundEntry);

// The frames and bytes of every packet of compressed sound, as a QuickTime sound description of version 1 or 2
// gives them; nothing when the entry does not say.
struct SoundPacket {
    std::uint32_t frames = 0;
    std::uint32_t bytes = 0;
};
std::optional<SoundPacket> constantPacket(std::span<const std::uint8_t> soundEntry);

} // namespace MediaKit
