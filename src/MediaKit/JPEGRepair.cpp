/*
 * Mends a photo with its own header where that works, and rebuilds the header where it does not.
 * `withOwnHeader` returns the photo unchanged or closed at its end; if it yields nothing,
 * `rebuildHeader` finds the main scan, salvages the header segments in front of it and borrows
 * what is missing from the reference photo. Both paths end in `holdsUp`, so a result is returned
 * only after it has been parsed and decoded again. There is no shared state: input is viewed
 * through spans and results are new byte buffers.
 */
#include "MediaKit/JPEGRepair.h"

#include "MediaKit/BigEndian.h"
#include "MediaKit/JPEGDamageCheck.h"
#include "MediaKit/JPEGMarkers.h"
#include "MediaKit/JPEGPictures.h"
#include "MediaKit/JPEGSegmentCheck.h"
#include "MediaKit/MediaError.h"

#include <algorithm>

namespace MediaKit {
namespace {

using namespace JPEGMarkers;
using Data = JPEGRepair::Data;
using Segment = JPEGRepair::Segment;

MediaError notAJPEG() { return MediaError::unsupported("This doesn't look like a JPEG photo."); }

// Thrown when the reference is absent or has no complete header, and also when a header rebuilt
// with it does not decode.
MediaError needsReference() {
    return MediaError::unsupported("This photo's header is damaged. Add a good photo taken on the same camera with "
                                   "the same settings, and Mendra will rebuild it.");
}

MediaError scansLost() {
    return MediaError::unsupported("This photo's picture data is damaged from its start, so Mendra can't rebuild it.");
}

// `std::includes` needs sorted ranges, which `std::set` gives. Having {0, 1} covers a need of {0};
// having {0} does not cover {0, 1}.
bool includesAll(const std::set<int>& have, const std::set<int>& needed) {
    return std::includes(have.begin(), have.end(), needed.begin(), needed.end());
}

std::vector<Segment> withMarkers(const std::vector<Segment>& segments, const std::set<std::uint8_t>& markers) {
    std::vector<Segment> found;
    for (const auto& segment : segments) {
        if (markers.contains(segment.marker)) found.push_back(segment);
    }
    return found;
}

// Entropy-coded data writes a literal 0xFF as 0xFF 0x00, so a restart code right after 0xFF is a
// real marker there. The search runs to the end of the bytes, not just of this scan.
bool hasRestartMarkers(Data data, std::size_t from) {
    for (auto at = nextMarkerByte(data, from); at; at = nextMarkerByte(data, *at + 1)) {
        if (isRestart(data[*at + 1])) return true;
    }
    return false;
}

// A picture's first scan holds the first coefficients of its components: a baseline scan, or a progressive
// picture's first DC scan. Any other scan needs scans before it.
bool startsPicture(const Segment& sos) {
    // Needs a whole start-of-scan segment. With three components, the spectral start is at byte 11
    // and the approximation byte at 13, whose high half is non-zero in refinement scans.
    const std::size_t components = sos.bytes[4];
    const std::uint8_t spectralStart = sos.bytes[5 + 2 * components];
    const std::uint8_t approximationHigh = sos.bytes[7 + 2 * components] >> 4;
    return spectralStart == 0 && approximationHigh == 0;
}

// A mended photo counts only when its header reads as complete again and the picture decodes without damage;
// it may stop short only when its end had to be closed.
bool holdsUp(Data repaired, bool cutOff) {
    const auto header = JPEGRepair::parseHeader(repaired);
    if (!header || !header->isComplete()) return false;
    const JPEGDamage damage = jpegDamage(repaired);
    return damage == JPEGDamage::none || (cutOff && damage == JPEGDamage::cutOff);
}

// With fewer than four bytes left the length itself is cut off; testing that first also keeps
// `be16` inside the data.
bool runsPastEnd(Data data, std::size_t segment) {
    return segment + 4 > data.size() || segment + 2 + be16(data, segment + 2) > data.size();
}

// A cut-off picture whose scans begin at `scanStart`, closed after its last byte, or before the segment between
// two of its scans that the cut went through.
ByteKit::Bytes closedPicture(Data data, std::size_t scanStart) {
    // Zero padding has to go before the walk, or it would make a segment that was cut through look
    // whole.
    std::size_t kept = data.size();
    while (kept > 0 && data[kept - 1] == 0) --kept;
    const Data picture = data.first(kept);
    std::size_t position = scanStart;
    while (true) {
        const auto walk = JPEGPictures::walkAfterScan(picture, position + JPEGRepair::entropyLength(picture, position));
        const std::size_t at = walk.nextScan.value_or(walk.end);
        // Nothing to cut out here: the scans are closed, the data ran out or a foreign marker
        // follows, so the picture is closed after its last byte.
        if (walk.closed || at + 1 >= picture.size() || !mayStandBetweenScans(picture[at + 1])) break;
        // The next scan's header is tested here as well, since `mayStandBetweenScans` accepts
        // start of scan. Leaving half a segment in would let its length swallow the end marker.
        if (runsPastEnd(picture, at)) return JPEGRepair::closeEnd(picture.first(at));
        if (!walk.nextScan) break;
        // Step over the scan header to the data of the next scan.
        position = at + 2 + be16(picture, at + 2);
    }
    return JPEGRepair::closeEnd(picture);
}

void append(ByteKit::Bytes& out, Data bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); }

} // namespace

// The bytes 12 FF 00 00 become 12 FF D9. An end of image already present is not noticed, so
// callers test `isClosed` first.
ByteKit::Bytes JPEGRepair::closeEnd(Data data) {
    std::size_t kept = data.size();
    while (kept > 0 && data[kept - 1] == 0) --kept;
    if (kept > 0 && data[kept - 1] == 0xFF) --kept;
    ByteKit::Bytes closed(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(kept));
    closed.push_back(0xFF);
    closed.push_back(0xD9);
    return closed;
}

std::vector<Segment> JPEGRepair::salvageSegments(Data data, std::size_t limit) {
    limit = std::min(limit, data.size());
    std::size_t start = 0;
    // `at` is one past the marker, so the search finds the last end of image before `limit` and
    // `start` lands right behind it.
    for (std::size_t at = limit; at >= 2; --at) {
        if (data[at - 2] == 0xFF && data[at - 1] == eoi) {
            start = at;
            break;
        }
    }
    // The segments of another picture (a thumbnail whose end of image is lost) come before its picture data.
    if (const auto scans = JPEGPictures::scanHeaders(data.first(limit)); !scans.empty())
        start = std::max(start, scans.back().scanStart + scans.back().dataLength);

    std::vector<Segment> found;
    std::size_t position = start;
    while (position + 4 <= limit) {
        const std::uint8_t marker = data[position + 1];
        if (data[position] == 0xFF &&
            (Header::frameMarkers().contains(marker) || marker == dqt || marker == dht || marker == dri)) {
            const std::size_t length = be16(data, position + 2);
            const std::size_t end = position + 2 + length;
            if (length >= 3 && end <= limit) {
                const auto first = data.begin() + static_cast<std::ptrdiff_t>(position);
                const auto last = data.begin() + static_cast<std::ptrdiff_t>(end);
                Segment segment{marker, position, ByteKit::Bytes(first, last)};
                // Two chance bytes can look like a marker, so the length must lead to `limit` or
                // another 0xFF, or the contents must make sense. `end == limit` comes first
                // because `data[end]` may not exist then.
                if (end == limit || data[end] == 0xFF || parsesWhole(segment)) {
                    found.push_back(std::move(segment));
                    position = end;
                    continue;
                }
            }
        }
        ++position;
    }
    return found;
}

std::optional<std::pair<ByteKit::Bytes, JPEGRepair::Result>> JPEGRepair::withOwnHeader(Data data) {
    const auto header = parseHeader(data);
    if (!header || !header->isComplete()) return std::nullopt;
    const Dimensions size = header->dimensions().value_or(Dimensions{});
    if (isClosed(data, header->scanStart)) {
        if (!holdsUp(data, true)) return std::nullopt;
        return std::pair{ByteKit::Bytes(data.begin(), data.end()),
                         Result{Result::Fix::none, size.width, size.height, {}, false}};
    }
    ByteKit::Bytes closed = closedPicture(data, header->scanStart);
    if (!holdsUp(closed, true)) return std::nullopt;
    return std::pair{std::move(closed), Result{Result::Fix::closedEnd, size.width, size.height, {}, true}};
}

std::pair<ByteKit::Bytes, JPEGRepair::Result> JPEGRepair::repair(Data data, std::optional<Data> reference) const {
    // The reference is not looked at when the photo's own header will do.
    if (auto kept = withOwnHeader(data)) return std::move(*kept);
    return rebuildHeader(data, reference);
}

std::pair<ByteKit::Bytes, JPEGRepair::Result> JPEGRepair::rebuildHeader(Data data,
                                                                       std::optional<Data> reference) const {
    const auto scan = findMainScan(data);
    if (!scan) throw notAJPEG();
    // A new header can't replace lost scans, so this is settled before a reference is asked for.
    if (!startsPicture(scan->sos)) throw scansLost();
    const auto model = reference ? parseHeader(*reference) : std::nullopt;
    // Required even if every segment could be salvaged. Completeness also guarantees a frame, so
    // `frames.front()` below is valid.
    if (!model || !model->isComplete()) throw needsReference();

    const auto salvaged = salvageSegments(data, scan->sos.offset);
    Result result{Result::Fix::rebuiltHeader, 0, 0, {}, false};

    std::vector<Segment> frames = withMarkers(salvaged, Header::frameMarkers());
    if (frames.empty()) {
        frames = model->all(Header::frameMarkers());
        result.borrowed.push_back("image size and layout");
    } else {
        frames.resize(1);
    }
    const Segment& frame = frames.front();

    std::vector<Segment> quantization = withMarkers(salvaged, {dqt});
    // Tables are not mixed: if the frame needs {0, 1} and only 0 survived, the whole set comes
    // from the reference.
    if (quantization.empty() ||
        !includesAll(tableIDs(quantization, TableKind::quantization), neededQuantIDs(frame))) {
        quantization = model->all({dqt});
        if (!quantization.empty()) result.borrowed.push_back("quantization tables");
    }

    std::vector<Segment> huffman = withMarkers(salvaged, {dht});
    if (huffman.empty() ||
        !includesAll(tableIDs(huffman, TableKind::huffman), neededHuffmanIDs(scan->sos, frame.marker))) {
        huffman = model->all({dht});
        if (!huffman.empty()) result.borrowed.push_back("Huffman tables");
    }

    std::vector<Segment> restart = withMarkers(salvaged, {dri});
    if (!restart.empty()) {
        // Without restart markers in the data no interval is borrowed, as it would make the
        // decoder expect markers that aren't there.
        restart.resize(1);
    } else if (hasRestartMarkers(data, scan->scanStart)) {
        restart = model->all({dri});
        if (!restart.empty()) result.borrowed.push_back("restart interval");
    }

    // Tables and frame must precede the scan that uses them. Application segments are not
    // salvaged, so Exif data is not carried over.
    ByteKit::Bytes rebuilt{0xFF, soi};
    for (const auto* group : {&quantization, &frames, &huffman, &restart}) {
        for (const auto& segment : *group) append(rebuilt, segment.bytes);
    }
    append(rebuilt, scan->sos.bytes);
    // The span starts at the scan's data, hence the scan start of 0 in the calls below.
    const Data picture = data.subspan(scan->scanStart);
    if (isClosed(picture, 0)) {
        append(rebuilt, picture);
    } else {
        append(rebuilt, closedPicture(picture, 0));
        result.incomplete = true;
    }

    // After marker, length and precision, height is at bytes 5 and 6 and width at 7 and 8: 0x0B
    // 0xB8 reads as 3000.
    if (frame.bytes.size() > 8) {
        result.width = be16(frame.bytes, 7);
        result.height = be16(frame.bytes, 5);
    }
    // Tables from an unlike photo can form a complete header and still decode as damage.
    if (!holdsUp(rebuilt, result.incomplete)) throw needsReference();
    return {std::move(rebuilt), result};
}

} // namespace MediaKit
