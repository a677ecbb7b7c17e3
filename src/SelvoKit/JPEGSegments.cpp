#include "SelvoKit/JPEGSegments.h"

#include "MediaKit/BigEndian.h"
#include "MediaKit/JPEGMarkers.h"

namespace SelvoKit::JPEGSegments {
namespace {

using namespace MediaKit::JPEGMarkers;

// Markers (segments, fill bytes) read before giving up: far more than any camera or editor writes before
// the picture data (an ICC profile alone may take 255 segments).
constexpr std::size_t maxMarkers = 16384;

bool standsAlone(std::uint8_t marker) { return marker == 0x01 || isRestart(marker); }

} // namespace

bool startsAt(const ByteKit::ByteSource& source, std::uint64_t offset) {
    const auto start = source.read(offset, 2);
    return start.size() == 2 && start[0] == 0xFF && start[1] == soi;
}

std::optional<std::vector<JPEGSegment>> header(const ByteKit::ByteSource& source, std::uint64_t start) {
    if (!startsAt(source, start)) return std::nullopt;
    std::vector<JPEGSegment> segments;
    std::uint64_t position = start + 2;
    for (std::size_t read = 0; read < maxMarkers; ++read) {
        const auto head = source.read(position, 4);
        if (head.size() < 2 || head[0] != 0xFF) return std::nullopt;
        const std::uint8_t marker = head[1];
        if (marker == 0xFF) { // a fill byte before the marker
            ++position;
            continue;
        }
        if (marker == sos) return segments;
        if (marker == eoi || marker == soi) return std::nullopt;
        if (standsAlone(marker)) {
            position += 2;
            continue;
        }
        if (head.size() < 4) return std::nullopt;
        const std::uint16_t length = MediaKit::be16(head, 2);
        if (length < 2 || source.size() - position < 2u + length) return std::nullopt;
        segments.push_back({marker, position, length});
        position += 2u + length;
    }
    return std::nullopt;
}

} // namespace SelvoKit::JPEGSegments
