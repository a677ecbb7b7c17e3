/*
 * Turns a list of byte ranges into a sorted one without overlaps, so that a query needs one binary
 * search and a look at two neighbours.
 */
#include "SelvoKit/ByteRanges.h"

#include <algorithm>
#include <iterator>

namespace SelvoKit {

ByteRanges::ByteRanges(std::vector<ByteRange> ranges) {
    std::sort(ranges.begin(), ranges.end(), [](ByteRange a, ByteRange b) { return a.begin < b.begin; });
    for (const ByteRange range : ranges) {
        if (range.begin >= range.end) continue;
        // Touching ranges merge too: 0–10 and 10–20 become 0–20.
        if (!merged.empty() && range.begin <= merged.back().end) {
            merged.back().end = std::max(merged.back().end, range.end);
        } else {
            merged.push_back(range);
        }
    }
}

bool ByteRanges::overlaps(ByteRange range) const {
    if (range.begin >= range.end) return false;
    const auto after = std::upper_bound(merged.begin(), merged.end(), range.begin,
                                        [](std::uint64_t offset, ByteRange other) { return offset < other.begin; });
    // The range before `after` is the last to begin at or before the query; all earlier ones end
    // sooner still.
    if (after != merged.begin() && std::prev(after)->end > range.begin) return true;
    return after != merged.end() && after->begin < range.end;
}

} // namespace SelvoKit
