#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace MediaKit {

// Big-endian numbers at a byte offset; the caller makes sure the bytes are there.

inline std::uint16_t be16(std::span<const std::uint8_t> bytes, std::size_t offset) {
    return static_cast<std::uint16_t>(bytes[offset] << 8 | bytes[offset + 1]);
}

inline std::uint32_t be32(std::span<const std::uint8_t> bytes, std::size_t offset) {
    return std::uint32_t{bytes[offset]} << 24 | std::uint32_t{bytes[offset + 1]} << 16 |
           std::uint32_t{bytes[offset + 2]} << 8 | std::uint32_t{bytes[offset + 3]};
}

inline std::uint64_t be64(std::span<const std::uint8_t> bytes, std::size_t offset) {
    return std::uint64_t{be32(bytes, offset)} << 32 | be32(bytes, offset + 4);
}

// A number of `size` bytes, 0 to 8, as length prefixes and item fields of varying size are stored.
inline std::uint64_t beN(std::span<const std::uint8_t> bytes, std::size_t offset, std::size_t size) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < size; ++i) value = value << 8 | bytes[offset + i];
    return value;
}

} // namespace MediaKit
