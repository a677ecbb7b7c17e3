#pragma once

#include "MediaKit/FourCC.h"

#include <cstdint>
#include <optional>
#include <span>

namespace MediaKit {

// The sample-entry codes of uncompressed sound.
bool isUncompressedAudio(FourCC codec);

// Bytes of one sound frame (all channels) as a QuickTime sound description of version 0, 1 or 2 gives it;
// nothing when the entry does not say.
std::optional<std::uint32_t> bytesPerFrame(std::span<const std::uint8_t> soundEntry);

} // namespace MediaKit
