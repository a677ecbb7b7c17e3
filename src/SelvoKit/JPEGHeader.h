#pragma once

#include "SelvoKit/AreaResize.h"

#include <cstdint>
#include <optional>
#include <span>

namespace SelvoKit {

// The picture size in a JPEG stream's header as a TurboJPEG decompressor (a `tjhandle`) reads it, also when
// libjpeg warned on the way (stray bytes before a marker, say), as djpeg reads on too; nothing when the header
// cannot be read or names no size. A decompressor that failed is left mid-way: use a fresh one afterwards.
std::optional<PixelSize> readJPEGHeader(void* decompressor, std::span<const std::uint8_t> bytes);

} // namespace SelvoKit
