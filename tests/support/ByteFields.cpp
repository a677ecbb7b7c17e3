/*
 * Writes integers into byte vectors in either byte order; appending grows the vector first, then
 * overwrites the new zeros.
 */
#include "support/ByteFields.h"

namespace TestSupport {

void appendNumber(std::vector<std::uint8_t>& bytes, std::uint64_t value, int size, bool littleEndian) {
    bytes.resize(bytes.size() + static_cast<std::size_t>(size));
    putNumber(bytes, bytes.size() - static_cast<std::size_t>(size), value, size, littleEndian);
}

void putNumber(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint64_t value, int size, bool littleEndian) {
    for (int i = 0; i < size; ++i) {
        // For 0x1234 in two big-endian bytes the shifts are 8 and 0, giving 12 34.
        const int shift = 8 * (littleEndian ? i : size - 1 - i);
        bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> shift);
    }
}

} // namespace TestSupport
