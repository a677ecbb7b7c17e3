/*
 * Judges from its contents alone whether a header segment makes sense. `parsesWhole` strips marker
 * and length and passes the body to the check for its kind; `JPEGRepair::salvageSegments` relies
 * on it when no marker follows a segment. The checks confirm that the bytes are there before
 * reading them.
 */
#include "MediaKit/JPEGSegmentCheck.h"

#include "MediaKit/BigEndian.h"
#include "MediaKit/JPEGMarkers.h"

#include <numeric>

namespace MediaKit {
namespace {

using Body = std::span<const std::uint8_t>;

// Precision, height, width, the component count, then per component its id, sampling factors and table.
bool frameReadsWhole(Body body) {
    if (body.size() < 6) return false;
    const std::size_t components = body[5];
    // The size must match exactly: three components make 15 bytes.
    if (components < 1 || body.size() != 6 + 3 * components) return false;
    if (body[0] < 2 || body[0] > 16 || be16(body, 1) == 0 || be16(body, 3) == 0) return false;
    for (std::size_t k = 0; k < components; ++k) {
        // One byte holds both factors: 0x22 means 2 horizontally and 2 vertically.
        const std::uint8_t sampling = body[7 + 3 * k];
        const auto inRange = [](int factor) { return factor >= 1 && factor <= 4; };
        if (!inRange(sampling >> 4) || !inRange(sampling & 0x0F) || body[8 + 3 * k] > 3) return false;
    }
    return true;
}

// Tables of 64 values (8 or 16 bits each), none of them zero.
bool quantizationReadsWhole(Body body) {
    std::size_t position = 0;
    while (position < body.size()) {
        const std::uint8_t precision = body[position] >> 4;
        if (precision > 1 || (body[position] & 0x0F) > 3) return false;
        // A first byte of 0x01 announces 64 bytes for table 1, and 0x11 announces 128.
        const std::size_t size = 64 * (precision + 1);
        if (position + 1 + size > body.size()) return false;
        const auto values = body.subspan(position + 1, size);
        for (std::size_t i = 0; i < 64; ++i) {
            if ((precision ? be16(values, 2 * i) : values[i]) == 0) return false;
        }
        position += 1 + size;
    }
    // Each table was checked to fit, so the loop ends exactly at the end; only an empty body is
    // left to refuse.
    return !body.empty();
}

// Tables of 16 code counts and as many symbols as they count (1 to 256).
bool huffmanReadsWhole(Body body) {
    std::size_t position = 0;
    while (position < body.size()) {
        if ((body[position] >> 4) > 1 || (body[position] & 0x0F) > 3 || position + 17 > body.size()) return false;
        const auto counts = body.subspan(position + 1, 16);
        // The `std::size_t` start value keeps the sum from wrapping: 16 counts can reach 4080.
        const std::size_t symbols = std::accumulate(counts.begin(), counts.end(), std::size_t{0});
        if (symbols < 1 || symbols > 256) return false;
        position += 17 + symbols;
    }
    // The symbols are not checked against the body in the loop, so a table that runs past the end
    // shows up here as a position beyond it.
    return !body.empty() && position == body.size();
}

} // namespace

bool parsesWhole(const JPEGRepair::Segment& segment) {
    // Shorter bytes have no full marker and length, and `subspan(4)` would be out of range.
    if (segment.bytes.size() < 4) return false;
    const Body body = std::span(segment.bytes).subspan(4);
    if (JPEGRepair::Header::frameMarkers().contains(segment.marker)) return frameReadsWhole(body);
    switch (segment.marker) {
    case JPEGMarkers::dqt: return quantizationReadsWhole(body);
    case JPEGMarkers::dht: return huffmanReadsWhole(body);
    case JPEGMarkers::dri: return body.size() == 2;
    default: return false;
    }
}

} // namespace MediaKit
