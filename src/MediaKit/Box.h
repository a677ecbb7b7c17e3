#pragma once

#include "MediaKit/FourCC.h"

#include <cstdint>

namespace MediaKit {

// One parsed box header. `size` covers the header; for a truncated box it is cut to the limit it was read
// against, and it is never below `headerSize`.
struct Box {
    FourCC type;
    std::uint64_t offset = 0;
    int headerSize = 8;
    std::uint64_t size = 0;
    bool truncated = false;

    std::uint64_t payloadOffset() const { return offset + static_cast<std::uint64_t>(headerSize); }
    std::uint64_t payloadSize() const { return size - static_cast<std::uint64_t>(headerSize); }
    std::uint64_t end() const { return offset + size; }

    bool operator==(const Box&) const = default;
};

} // namespace MediaKit
