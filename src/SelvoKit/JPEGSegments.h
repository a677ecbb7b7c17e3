#pragma once

#include "ByteKit/ByteSource.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace SelvoKit {

// One marker segment of a JPEG header: 0xFF, the marker, the 16-bit length, then `length` - 2 bytes of body.
struct JPEGSegment {
    std::uint8_t marker = 0;
    std::uint64_t offset = 0; // of its 0xFF
    std::uint16_t length = 0;

    std::uint64_t bodyOffset() const { return offset + 4; }
    std::size_t bodySize() const { return length - 2u; }
};

namespace JPEGSegments {

// A start of image (0xFF 0xD8) stands at the offset.
bool startsAt(const ByteKit::ByteSource& source, std::uint64_t offset);

// The segments between the start of image at `start` and the first start of scan, read through the source
// marker by marker, bodies unread. Nothing when no start of image is there, a segment is malformed or cut off,
// or the header ends without a start of scan.
std::optional<std::vector<JPEGSegment>> header(const ByteKit::ByteSource& source, std::uint64_t start);

} // namespace JPEGSegments

} // namespace SelvoKit
