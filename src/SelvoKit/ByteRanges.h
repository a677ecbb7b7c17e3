#pragma once

#include <cstdint>
#include <vector>

namespace SelvoKit {

// A half-open range of byte offsets.
struct ByteRange {
    std::uint64_t begin = 0;
    std::uint64_t end = 0;
};

// Byte ranges sorted and merged, to ask quickly whether a range shares bytes with any of them.
class ByteRanges {
public:
    explicit ByteRanges(std::vector<ByteRange> ranges);

    bool overlaps(ByteRange range) const;

private:
    std::vector<ByteRange> merged;
};

} // namespace SelvoKit
