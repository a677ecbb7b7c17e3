/*
 * Extracts header fields from NAL units: rbspOf() yields clean payload bytes and BitReader takes
 * numbers from them bit by bit. Failure is sticky, so a caller can read a run of fields and check
 * failed() once at the end.
 */
#include "MediaKit/BitReader.h"

#include <algorithm>

namespace MediaKit {

ByteKit::Bytes rbspOf(std::span<const std::uint8_t> unit, std::size_t headerSize, std::size_t most) {
    ByteKit::Bytes rbsp;
    int zeros = 0;
    for (std::size_t i = headerSize; i < unit.size() && rbsp.size() < most; ++i) {
        const std::uint8_t byte = unit[i];
        if (zeros >= 2 && byte == 3) {
            zeros = 0;
            continue;
        }
        zeros = byte == 0 ? zeros + 1 : 0;
        rbsp.push_back(byte);
    }
    return rbsp;
}

std::uint32_t BitReader::bits(int count) {
    if (failed_ || static_cast<std::uint64_t>(count) > bitsLeft()) {
        failed_ = true;
        return 0;
    }
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i, ++position)
        value = value << 1 | ((bytes[static_cast<std::size_t>(position / 8)] >> (7 - position % 8)) & 1);
    return value;
}

std::uint32_t BitReader::ue() {
    int leadingZeros = 0;
    while (!failed_ && !flag()) {
        // With 31 zeros the largest result is 2^32 - 2, which still fits the return type.
        if (++leadingZeros > 31) failed_ = true;
    }
    if (failed_) return 0;
    // The bits 00101 have two leading zeros, then 01 after the marker bit: 4 - 1 + 1 = 4.
    const std::uint64_t value = (std::uint64_t{1} << leadingZeros) - 1 + bits(leadingZeros);
    return failed_ ? 0 : static_cast<std::uint32_t>(value);
}

std::int32_t BitReader::se() {
    const std::uint32_t code = ue();
    const auto magnitude = static_cast<std::int32_t>((code + 1) / 2);
    // Codes 1, 2, 3, 4 stand for 1, -1, 2, -2.
    return code % 2 ? magnitude : -magnitude;
}

void BitReader::skip(std::uint64_t count) {
    if (count > bitsLeft()) {
        failed_ = true;
        return;
    }
    position += count;
}

} // namespace MediaKit
