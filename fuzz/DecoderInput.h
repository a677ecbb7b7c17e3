#pragma once

// What the decoding harnesses share: pictures claiming more than a megapixel are left out (decoding them
// takes long, not differently), and the input's last byte chooses a small bound or the full size.

#include "ByteKit/MemorySource.h"
#include "SelvoKit/AreaResize.h"
#include "SelvoKit/Image.h"

#include <functional>
#include <optional>

namespace DecoderInput {

inline constexpr std::int64_t maxPixels = 1 << 20;

using SizeReader = std::function<std::optional<SelvoKit::PixelSize>(const ByteKit::ByteSource&)>;
using Decoder = std::function<std::optional<SelvoKit::Image>(const ByteKit::ByteSource&, int maxPixels)>;

// Decodes the input when its claimed size is small enough, and checks that the result keeps the bound.
inline void decode(const std::uint8_t* bytes, std::size_t size, const SizeReader& sizeOf, const Decoder& decoder) {
    const ByteKit::MemorySource source(ByteKit::Bytes(bytes, bytes + size));
    const auto claimed = sizeOf(source);
    if (!claimed || std::int64_t{claimed->width} * claimed->height > maxPixels) return;
    const int bound = size > 0 && bytes[size - 1] % 2 ? 64 : 4096;
    const auto image = decoder(source, bound);
    if (image && (image->width() < 1 || image->height() < 1 || image->width() > bound || image->height() > bound))
        __builtin_trap();
}

} // namespace DecoderInput
