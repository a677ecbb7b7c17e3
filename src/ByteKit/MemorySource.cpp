/*
 * Serves reads as copies cut from a byte vector that it owns and that never changes.
 */
#include "ByteKit/MemorySource.h"

#include <algorithm>
#include <utility>

namespace ByteKit {

MemorySource::MemorySource(Bytes bytes) : data(std::move(bytes)) {}

std::string MemorySource::descriptionForReport() const {
    return "memory(" + std::to_string(data.size()) + " bytes)";
}

Bytes MemorySource::read(std::uint64_t offset, std::size_t count) const {
    if (offset >= data.size()) return {};
    const auto start = static_cast<std::size_t>(offset);
    // The check above keeps the subtraction from wrapping: 5 bytes wanted at 8 of 10 give 2.
    const std::size_t n = std::min(count, data.size() - start);
    return Bytes(data.begin() + static_cast<std::ptrdiff_t>(start),
                 data.begin() + static_cast<std::ptrdiff_t>(start + n));
}

} // namespace ByteKit
