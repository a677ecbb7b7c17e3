/*
 * Reads the marker structure of a JPEG without decoding a picture. parseHeader collects the
 * segments before the first scan into a Header, whose queries compare the tables present with
 * those the frame and scan ask for. The scan side steps over entropy-coded data to the marker that
 * ends it and picks out the largest picture. Offsets count from the start of the data passed in. A
 * segment's bytes begin with its two marker bytes, so its length sits at index 2 and its body
 * starts at index 4.
 */
#include "MediaKit/BigEndian.h"
#include "MediaKit/JPEGMarkers.h"
#include "MediaKit/JPEGPictures.h"
#include "MediaKit/JPEGRepair.h"

#include <algorithm>

namespace MediaKit {
namespace {

using namespace JPEGMarkers;
using Data = JPEGRepair::Data;
using Segment = JPEGRepair::Segment;

bool isArithmetic(std::uint8_t frameMarker) {
    return (frameMarker >= 0xC9 && frameMarker <= 0xCB) || (frameMarker >= 0xCD && frameMarker <= 0xCF);
}
bool isLossless(std::uint8_t frameMarker) { return frameMarker == 0xC3 || frameMarker == 0xC7; }

} // namespace

const std::set<std::uint8_t>& JPEGRepair::Header::frameMarkers() {
    // 0xC4, 0xC8 and 0xCC are left out of the run: they mark Huffman tables, a reserved extension
    // and arithmetic conditioning, not frames.
    static const std::set<std::uint8_t> markers{0xC0, 0xC1, 0xC2, 0xC3, 0xC5, 0xC6, 0xC7,
                                                0xC9, 0xCA, 0xCB, 0xCD, 0xCE, 0xCF};
    return markers;
}

std::vector<Segment> JPEGRepair::Header::all(const std::set<std::uint8_t>& markers) const {
    std::vector<Segment> found;
    for (const auto& segment : segments) {
        if (markers.contains(segment.marker)) found.push_back(segment);
    }
    return found;
}

std::optional<Segment> JPEGRepair::Header::frame() const {
    for (const auto& segment : segments) {
        if (frameMarkers().contains(segment.marker)) return segment;
    }
    return std::nullopt;
}

std::optional<JPEGRepair::Dimensions> JPEGRepair::Header::dimensions() const {
    const auto found = frame();
    // Marker, length and precision take five bytes, then come height at 5 and width at 7, so index
    // 8 must exist.
    if (!found || found->bytes.size() <= 8) return std::nullopt;
    return Dimensions{be16(found->bytes, 7), be16(found->bytes, 5)};
}

// Only the presence of tables counts here, not their contents, and only those the first scan
// selects. Extra tables do no harm. std::includes needs sorted ranges, which std::set provides.
bool JPEGRepair::Header::isComplete() const {
    const auto found = frame();
    if (!found) return false;
    const auto includes = [](const std::set<int>& have, const std::set<int>& needed) {
        return std::includes(have.begin(), have.end(), needed.begin(), needed.end());
    };
    return includes(tableIDs(all({dqt}), TableKind::quantization), neededQuantIDs(*found)) &&
           includes(tableIDs(all({dht}), TableKind::huffman), neededHuffmanIDs(sos, found->marker));
}

std::optional<JPEGRepair::Header> JPEGRepair::parseHeader(Data data) {
    if (data.size() < 5 || data[0] != 0xFF || data[1] != soi) return std::nullopt;
    Header header;
    std::size_t position = 2;
    while (true) {
        if (position + 4 > data.size() || data[position] != 0xFF) return std::nullopt;
        // Fill bytes may stand before a marker. Moving on by one keeps the last 0xFF as the
        // marker's own first byte.
        if (data[position + 1] == 0xFF) {
            ++position;
            continue;
        }
        const std::uint8_t marker = data[position + 1];
        const std::size_t length = be16(data, position + 2);
        // The length counts its own two bytes but not the marker, so 2 is the minimum and the
        // segment takes 2 + length bytes. A segment at 2 with length 16 puts the next one at 20.
        if (length < 2 || position + 2 + length > data.size()) return std::nullopt;
        const auto start = data.begin() + static_cast<std::ptrdiff_t>(position);
        Segment segment{marker, position, ByteKit::Bytes(start, start + static_cast<std::ptrdiff_t>(2 + length))};
        if (marker == sos) {
            header.sos = std::move(segment);
            header.scanStart = position + 2 + length;
            return header;
        }
        if (marker < 0xC0 || marker == soi || marker == eoi) return std::nullopt;
        header.segments.push_back(std::move(segment));
        position += 2 + length;
    }
}

bool JPEGRepair::hasEnd(Data data) {
    // Zero padding after the image is ignored, so FF D9 00 00 still counts as ended.
    std::size_t kept = data.size();
    while (kept > 0 && data[kept - 1] == 0) --kept;
    return kept >= 2 && data[kept - 1] == eoi && data[kept - 2] == 0xFF;
}

// Goes from scan to scan, since progressive files hold several: each turn measures one scan's
// entropy data, then lets walkAfterScan say whether the image ends there or another scan follows.
// Nothing is returned when neither is found.
std::optional<std::size_t> JPEGRepair::endOfImage(Data data, std::size_t scanStart) {
    while (true) {
        const auto walk = JPEGPictures::walkAfterScan(data, scanStart + entropyLength(data, scanStart));
        if (walk.closed) return walk.end;
        if (!walk.nextScan || *walk.nextScan + 4 > data.size()) return std::nullopt;
        const std::size_t length = be16(data, *walk.nextScan + 2);
        if (length < 2) return std::nullopt;
        scanStart = *walk.nextScan + 2 + length;
    }
}

bool JPEGRepair::isClosed(Data data, std::size_t scanStart) {
    return endOfImage(data, scanStart).has_value() || hasEnd(data);
}

// In entropy-coded data 0xFF 0x00 is a stuffed data byte and restart markers belong to the scan,
// so both are stepped over. For 12 FF 00 34 FF D9 the result is 4. Without a closing marker the
// scan runs to the end of the data.
std::size_t JPEGRepair::entropyLength(Data data, std::size_t start) {
    if (start >= data.size()) return 0;
    std::size_t position = start;
    while (const auto found = nextMarkerByte(data, position)) {
        const std::uint8_t marker = data[*found + 1];
        if (marker == 0x00 || isRestart(marker)) {
            position = *found + 2;
        } else if (marker == 0xFF) {
            position = *found + 1; // a fill byte; the 0xFF after it may start a marker
        } else {
            return *found - start;
        }
    }
    return data.size() - start;
}

std::optional<JPEGRepair::MainScan> JPEGRepair::findMainScan(Data data) {
    std::optional<JPEGPictures::Picture> best;
    for (const auto& picture : JPEGPictures::pictures(data)) {
        // The strict comparison keeps the earlier picture on a tie and never picks one without
        // data.
        if (picture.dataLength > (best ? best->dataLength : 0)) best = picture;
    }
    if (!best || best->dataLength < 64) return std::nullopt;
    const auto start = data.begin() + static_cast<std::ptrdiff_t>(best->first.offset);
    const auto end = data.begin() + static_cast<std::ptrdiff_t>(best->first.scanStart);
    return MainScan{Segment{sos, best->first.offset, ByteKit::Bytes(start, end)}, best->first.scanStart};
}

std::set<int> JPEGRepair::tableIDs(const std::vector<Segment>& segments, TableKind kind) {
    std::set<int> ids;
    for (const auto& segment : segments) {
        if (segment.bytes.size() <= 4) continue;
        const auto body = std::span(segment.bytes).subspan(4);
        std::size_t position = 0;
        while (position < body.size()) {
            // One segment may hold several tables. The high half of a quantization table's first
            // byte gives the entry width: 64 entries of one or two bytes plus this byte make 65 or
            // 129.
            const std::uint8_t first = body[position];
            if (kind == TableKind::quantization) {
                ids.insert(first & 0x0F);
                position += first < 16 ? 65 : 129;
                continue;
            }
            // The whole byte is the ID: the high half is the class, so AC table 0 becomes 16. It
            // is recorded before the length check, so a table cut short still counts as present.
            ids.insert(first);
            if (position + 17 > body.size()) break;
            std::size_t codes = 0;
            for (std::size_t i = 1; i <= 16; ++i) codes += body[position + i];
            position += 17 + codes;
        }
    }
    return ids;
}

std::set<int> JPEGRepair::neededQuantIDs(const Segment& frame) {
    std::set<int> ids;
    if (frame.bytes.size() < 10) return ids;
    const std::size_t components = frame.bytes[9];
    // Each component takes three bytes from index 10 and names its table in the third: 12, 15 and
    // 18 for three components.
    for (std::size_t k = 0; k < components && 12 + 3 * k < frame.bytes.size(); ++k) ids.insert(frame.bytes[12 + 3 * k]);
    return ids;
}

// Numbers tables as tableIDs does, with AC tables raised by 16, so that isComplete can compare the
// sets. Selectors 0x11 give 1 and 17. Arithmetic coding needs no Huffman tables.
std::set<int> JPEGRepair::neededHuffmanIDs(const Segment& scan, std::uint8_t frameMarker) {
    std::set<int> ids;
    if (scan.bytes.size() < 5 || isArithmetic(frameMarker)) return ids;
    const std::size_t components = scan.bytes[4];
    bool needsDC = true;
    bool needsAC = !isLossless(frameMarker);
    const std::size_t spectralStart = 5 + 2 * components;
    if (isProgressiveFrame(frameMarker) && spectralStart + 2 < scan.bytes.size()) {
        const std::uint8_t ss = scan.bytes[spectralStart];
        const std::uint8_t ah = scan.bytes[spectralStart + 2] >> 4;
        // A progressive scan codes either DC or AC coefficients. A DC refinement, with ah above 0,
        // reads plain bits and needs no table.
        needsDC = ss == 0 && ah == 0;
        needsAC = ss > 0;
    }
    for (std::size_t k = 0; k < components && 6 + 2 * k < scan.bytes.size(); ++k) {
        const std::uint8_t selectors = scan.bytes[6 + 2 * k];
        if (needsDC) ids.insert(selectors >> 4);
        if (needsAC) ids.insert(16 + (selectors & 0x0F));
    }
    return ids;
}

// Data whose own header can be kept is judged by the fix it took: anything but none means
// truncated. The search for a scan runs only when that fails.
JPEGRepair::Diagnosis JPEGRepair::diagnose(Data data) const {
    if (const auto kept = withOwnHeader(data))
        return kept->second.fix == Result::Fix::none ? Diagnosis::healthy : Diagnosis::truncated;
    return findMainScan(data) ? Diagnosis::damagedHeader : Diagnosis::notJPEG;
}

} // namespace MediaKit
