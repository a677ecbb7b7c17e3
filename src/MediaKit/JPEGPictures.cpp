/*
 * Locates pictures by searching raw bytes for start-of-scan segments and chaining the scans that
 * belong together, so no readable frame header is needed. `pictures` takes the scans from
 * `scanHeaders`, walks on from the end of each one's data with `walkAfterScan`, and joins a later
 * scan to the picture whose walk arrived at it. Last, it drops pictures that lie inside the
 * application segments at the front of the file. Positions are offsets into the same `data`, and
 * nothing is kept between calls.
 */
#include "MediaKit/JPEGPictures.h"

#include "MediaKit/BigEndian.h"
#include "MediaKit/JPEGMarkers.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace MediaKit::JPEGPictures {
namespace {

using namespace JPEGMarkers;
using Data = JPEGRepair::Data;

struct Span {
    std::size_t begin = 0, end = 0;
};

// The application segments among the segments that open the file, as far as they can be read; the last may
// reach past the end of a cut-off file, and then ends with it.
std::vector<Span> openingApplicationSegments(Data data) {
    std::vector<Span> found;
    if (data.size() < 2 || data[0] != 0xFF || data[1] != soi) return found;
    std::size_t position = 2;
    while (position + 4 <= data.size() && data[position] == 0xFF) {
        const std::uint8_t marker = data[position + 1];
        // Fill bytes: 0xFF may repeat before a marker, so step one byte until the last 0xFF stands
        // in front of the marker code.
        if (marker == 0xFF) {
            ++position;
            continue;
        }
        const std::size_t length = be16(data, position + 2);
        if (marker < 0xC0 || marker == soi || marker == eoi || marker == sos || length < 2)
            break;
        const std::size_t end = position + 2 + length;
        // A segment at 2 with length 200 would end at 204; in a 100-byte file it is stored as 2 to
        // 100.
        if (isApplication(marker)) found.push_back({position, std::min(end, data.size())});
        position = end;
    }
    return found;
}

bool embedded(const Picture& picture, const std::vector<Span>& applicationSegments) {
    return std::any_of(applicationSegments.begin(), applicationSegments.end(), [&](const Span& segment) {
        // Both ends must lie in the same segment: a picture that starts in one but runs past its
        // end is kept.
        return segment.begin <= picture.first.offset && picture.first.offset < segment.end &&
               picture.end <= segment.end;
    });
}

} // namespace

Walk walkAfterScan(Data data, std::size_t position) {
    while (position + 1 < data.size() && data[position] == 0xFF) {
        const std::uint8_t marker = data[position + 1];
        if (marker == 0xFF) {
            ++position;
            continue;
        }
        if (marker == eoi) return {std::nullopt, position + 2, true};
        if (marker == sos) return {position, position, false};
        if (!mayStandBetweenScans(marker) || position + 4 > data.size()) break;
        const std::size_t length = be16(data, position + 2);
        if (length < 2 || position + 2 + length > data.size()) break;
        position += 2 + length;
    }
    return {std::nullopt, std::min(position, data.size()), false};
}

std::vector<ScanHeader> scanHeaders(Data data) {
    std::vector<ScanHeader> found;
    std::size_t position = 0;
    while (position + 4 < data.size()) {
        // Leaving the last four bytes out of the search keeps `position + 4`, the component count,
        // readable after a match.
        const void* marker = std::memchr(data.data() + position, 0xFF, data.size() - 4 - position);
        if (!marker) break;
        position = static_cast<std::size_t>(static_cast<const std::uint8_t*>(marker) - data.data());
        const std::size_t components = data[position + 4];
        const std::size_t length = be16(data, position + 2);
        const std::size_t scanStart = position + 2 + length;
        if (data[position + 1] != sos || components < 1 || components > 4 || length != 6 + 2 * components ||
            scanStart > data.size()) {
            // A chance match moves on by one byte only, so a real marker inside its supposed
            // length is still found.
            ++position;
            continue;
        }
        found.push_back({position, scanStart, JPEGRepair::entropyLength(data, scanStart)});
        position = scanStart;
    }
    return found;
}

std::vector<Picture> pictures(Data data) {
    std::vector<Picture> found;
    std::map<std::size_t, std::size_t> awaited; // where a picture's next scan should start → that picture
    for (const auto& scan : scanHeaders(data)) {
        std::size_t index = found.size();
        // Scans come in file order and walks only go forward, so an entry is in the map before its
        // scan comes up.
        if (const auto next = awaited.find(scan.offset); next != awaited.end()) {
            index = next->second;
            awaited.erase(next);
        } else {
            found.push_back({scan, 0, 0});
        }
        const Walk walk = walkAfterScan(data, scan.scanStart + scan.dataLength);
        found[index].dataLength += scan.dataLength;
        found[index].end = walk.end;
        // If two walks arrive at the same start, the later one's picture gets the scan.
        if (walk.nextScan) awaited[*walk.nextScan] = index;
    }
    const auto applicationSegments = openingApplicationSegments(data);
    // This has to wait until the scans are joined, because `end` is final only after a picture's
    // last walk.
    std::erase_if(found, [&](const Picture& picture) { return embedded(picture, applicationSegments); });
    return found;
}

} // namespace MediaKit::JPEGPictures
