#pragma once

#include "ByteKit/Bytes.h"
#include "MediaKit/FourCC.h"

#include <cstdint>
#include <span>
#include <utility>

namespace MediaKit {

// Builds big-endian box bytes in memory.
class BoxWriter {
public:
    ByteKit::Bytes data;

    void u8(std::uint8_t value);
    void u16(std::uint16_t value);
    void u32(std::uint32_t value);
    void u64(std::uint64_t value);
    void bytes(std::span<const std::uint8_t> buffer);
    void zeros(std::size_t count);
    void fourCC(FourCC code) { u32(code.value); }

    // Appends a box of `type` whose payload is what `body` writes into the writer it is given.
    // A box too large for the 32-bit size field is written in the 64-bit size form.
    template <typename Body>
    void box(FourCC type, Body&& body) {
        BoxWriter inner;
        std::forward<Body>(body)(inner);
        appendBox(type, inner.data);
    }

    // A box whose payload starts with a version byte and 24 bits of flags.
    template <typename Body>
    void fullBox(FourCC type, std::uint8_t version, std::uint32_t flags, Body&& body) {
        box(type, [&](BoxWriter& inner) {
            inner.u8(version);
            inner.u8(static_cast<std::uint8_t>(flags >> 16));
            inner.u8(static_cast<std::uint8_t>(flags >> 8));
            inner.u8(static_cast<std::uint8_t>(flags));
            std::forward<Body>(body)(inner);
        });
    }

    // The header of a box of `type` with a payload of `payloadSize` bytes: 8 bytes, or 16 in the 64-bit form.
    static ByteKit::Bytes header(FourCC type, std::uint64_t payloadSize);

private:
    void appendBox(FourCC type, const ByteKit::Bytes& payload);
};

} // namespace MediaKit
