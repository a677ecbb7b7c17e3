/*
 * Writes numbers high byte first, each width as two halves of the next smaller one down to u8().
 * Sizes are never patched afterwards: box() gathers the body in a writer of its own, so the
 * payload's length is known when appendBox() writes the header.
 */
#include "MediaKit/BoxWriter.h"

#include <limits>

namespace MediaKit {

// Out of line: inlined into the callers' bodies, GCC 12 reports false overreads in vector growth.
void BoxWriter::u8(std::uint8_t value) { data.push_back(value); }

void BoxWriter::bytes(std::span<const std::uint8_t> buffer) { data.insert(data.end(), buffer.begin(), buffer.end()); }

void BoxWriter::zeros(std::size_t count) { data.insert(data.end(), count, 0); }

void BoxWriter::u16(std::uint16_t value) {
    u8(static_cast<std::uint8_t>(value >> 8));
    u8(static_cast<std::uint8_t>(value));
}

void BoxWriter::u32(std::uint32_t value) {
    u16(static_cast<std::uint16_t>(value >> 16));
    u16(static_cast<std::uint16_t>(value));
}

void BoxWriter::u64(std::uint64_t value) {
    u32(static_cast<std::uint32_t>(value >> 32));
    u32(static_cast<std::uint32_t>(value));
}

ByteKit::Bytes BoxWriter::header(FourCC type, std::uint64_t payloadSize) {
    BoxWriter writer;
    // The size field counts the header too, so the short form ends at a payload of 4294967295 - 8
    // = 4294967287 bytes.
    if (payloadSize <= std::numeric_limits<std::uint32_t>::max() - 8) {
        writer.u32(static_cast<std::uint32_t>(payloadSize + 8));
        writer.fourCC(type);
    } else {
        // Size 1 announces the 64-bit size after the type, and that size counts all 16 header
        // bytes.
        writer.u32(1);
        writer.fourCC(type);
        writer.u64(payloadSize + 16);
    }
    return writer.data;
}

void BoxWriter::appendBox(FourCC type, const ByteKit::Bytes& payload) {
    bytes(header(type, payload.size()));
    bytes(payload);
}

} // namespace MediaKit
