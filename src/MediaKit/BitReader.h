#pragma once

#include "ByteKit/Bytes.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace MediaKit {

// The payload of a NAL unit without its header and its emulation prevention bytes (00 00 03 becomes 00 00),
// at most `most` bytes of it.
ByteKit::Bytes rbspOf(std::span<const std::uint8_t> unit, std::size_t headerSize, std::size_t most);

// Reads the fields of H.264 and HEVC headers, most significant bit first. A read past the end, or an
// Exp-Golomb code longer than 32 bits, gives 0 and marks the reader failed.
class BitReader {
public:
    explicit BitReader(std::span<const std::uint8_t> bytes) : bytes(bytes) {}

    std::uint32_t bits(int count); // up to 32
    bool flag() { return bits(1) != 0; }
    std::uint32_t ue();
    std::int32_t se();
    void skip(std::uint64_t count);

    bool failed() const { return failed_; }
    bool byteAligned() const { return position % 8 == 0; }
    std::uint64_t bitsLeft() const { return failed_ ? 0 : bytes.size() * 8 - position; }

private:
    std::span<const std::uint8_t> bytes;
    std::uint64_t position = 0;
    bool failed_ = false;
};

} // namespace MediaKit
