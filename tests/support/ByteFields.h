#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace TestSupport {

// `value` as `size` bytes in either byte order, appended or written over the bytes from `at` on, as fixtures lay
// out the fields of TIFF structures, boxes and segments.
void appendNumber(std::vector<std::uint8_t>& bytes, std::uint64_t value, int size, bool littleEndian = true);
void putNumber(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint64_t value, int size,
               bool littleEndian = true);

} // namespace TestSupport
