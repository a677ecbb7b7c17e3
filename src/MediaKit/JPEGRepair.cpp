#include "MediaKit/JPEGRepair.h"

#include "MediaKit/BigEndian.h"
#include "MediaKit/JPEGDecodeCheck.h"
#include "MediaKit/MediaError.h"

#include <algorithm>
#include <cstring>

namespace MediaKit {
namespace {

using Data = JPEGRepair::Data;
using Segment = JPEGRepair::Segment;

constexpr std::uint8_t dht = 0xC4, dqt = 0xDB, dri = 0xDD;

MediaError notAJPEG() { return MediaError::unsupported("This doesn't look like a JPEG photo."); }

MediaError needsReference() {
    return MediaError::unsupported("This photo's header is damaged. Add a good photo taken on the same camera with "
                                   "the same settings, and Mendra will rebuild it.");
}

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

bool hasRestartMarkers(Data data, std::size_t from) {
    for (std::size_t at = from; at + 1 < data.size(); ++at) {
        const void* found = std::memchr(data.data() + at, 0xFF, data.size() - 1 - at);
        if (!found) return false;
        at = static_cast<std::size_t>(static_cast<const std::uint8_t*>(found) - data.data());
        if (data[at + 1] >= 0xD0 && data[at + 1] <= 0xD7) return true;
    }
    return false;
}

// A mended photo counts only when its header reads as complete again and the picture decodes.
bool holdsUp(Data repaired) {
    const auto header = JPEGRepair::parseHeader(repaired);
    return header && header->isComplete() && jpegDecodes(repaired);
}

void append(ByteKit::Bytes& out, Data bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); }

} // namespace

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
    for (std::size_t at = limit; at >= 2; --at) {
        if (data[at - 2] == 0xFF && data[at - 1] == 0xD9) {
            start = at;
            break;
        }
    }

    std::vector<Segment> found;
    std::size_t position = start;
    while (position + 4 <= limit) {
        const std::uint8_t marker = data[position + 1];
        if (data[position] == 0xFF &&
            (Header::frameMarkers().contains(marker) || marker == dqt || marker == dht || marker == dri)) {
            const std::size_t length = be16(data, position + 2);
            const std::size_t end = position + 2 + length;
            if (length >= 3 && end <= limit && (end == limit || data[end] == 0xFF)) {
                const auto first = data.begin() + static_cast<std::ptrdiff_t>(position);
                found.push_back({marker, position, ByteKit::Bytes(first, data.begin() + static_cast<std::ptrdiff_t>(end))});
                position = end;
                continue;
            }
        }
        ++position;
    }
    return found;
}

std::pair<ByteKit::Bytes, JPEGRepair::Result> JPEGRepair::repair(Data data, std::optional<Data> reference) const {
    if (const auto header = parseHeader(data); header && header->isComplete()) {
        const Dimensions size = header->dimensions().value_or(Dimensions{});
        if (isClosed(data, header->scanStart))
            return {ByteKit::Bytes(data.begin(), data.end()), Result{Result::Fix::none, size.width, size.height, {}, false}};
        ByteKit::Bytes closed = closeEnd(data);
        if (!holdsUp(closed)) throw notAJPEG();
        return {std::move(closed), Result{Result::Fix::closedEnd, size.width, size.height, {}, true}};
    }
    return rebuildHeader(data, reference);
}

std::pair<ByteKit::Bytes, JPEGRepair::Result> JPEGRepair::rebuildHeader(Data data,
                                                                       std::optional<Data> reference) const {
    const auto scan = findMainScan(data);
    if (!scan) throw notAJPEG();
    const auto model = reference ? parseHeader(*reference) : std::nullopt;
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
        restart.resize(1);
    } else if (hasRestartMarkers(data, scan->scanStart)) {
        restart = model->all({dri});
        if (!restart.empty()) result.borrowed.push_back("restart interval");
    }

    ByteKit::Bytes rebuilt{0xFF, 0xD8};
    for (const auto* group : {&quantization, &frames, &huffman, &restart}) {
        for (const auto& segment : *group) append(rebuilt, segment.bytes);
    }
    append(rebuilt, scan->sos.bytes);
    const Data picture = data.subspan(scan->scanStart);
    if (isClosed(picture, 0)) {
        append(rebuilt, picture);
    } else {
        append(rebuilt, closeEnd(picture));
        result.incomplete = true;
    }

    if (frame.bytes.size() > 8) {
        result.width = be16(frame.bytes, 7);
        result.height = be16(frame.bytes, 5);
    }
    if (!holdsUp(rebuilt)) throw needsReference();
    return {std::move(rebuilt), result};
}

} // namespace MediaKit
