// What two sample entries must share for their tracks to continue each other.
#include "MediaKit/BigEndian.h"
#include "MediaKit/ClipJoin.h"

namespace MediaKit::ClipJoin {
namespace {

struct Descriptor {
    std::uint8_t tag = 0;
    std::size_t bodyStart = 0;
    std::size_t bodySize = 0;
};

// The descriptor at `at`: a tag, a length of 1 to 4 bytes of 7 bits each, and a body inside the data.
std::optional<Descriptor> descriptor(std::span<const std::uint8_t> data, std::size_t at) {
    if (at >= data.size()) return std::nullopt;
    Descriptor found;
    found.tag = data[at++];
    std::size_t length = 0;
    for (int i = 0; i < 4; ++i) {
        if (at >= data.size()) return std::nullopt;
        const std::uint8_t byte = data[at++];
        length = length << 7 | (byte & 0x7F);
        if (!(byte & 0x80)) break;
    }
    if (length > data.size() - at) return std::nullopt;
    found.bodyStart = at;
    found.bodySize = length;
    return found;
}

std::size_t fixedPartLength(std::span<const std::uint8_t> entry, Track::Kind kind) {
    if (kind == Track::Kind::video) return 86;
    if (entry.size() < 18) return 36;
    switch (be16(entry, 16)) {
    case 1: return 52;
    case 2: return 72;
    default: return 36;
    }
}

} // namespace

std::optional<ByteKit::Bytes> esdsEssentials(std::span<const std::uint8_t> esds) {
    if (esds.size() < 13) return std::nullopt;
    const std::optional<Descriptor> stream = descriptor(esds, 12);
    if (!stream || stream->tag != 3 || stream->bodySize < 3) return std::nullopt;
    const std::uint8_t flags = esds[stream->bodyStart + 2];
    std::size_t at = stream->bodyStart + 3;
    if (flags & 0x80) at += 2;
    if ((flags & 0x40) && at < esds.size()) at += esds[at] + 1u;
    if (flags & 0x20) at += 2;

    const std::optional<Descriptor> decoder = descriptor(esds, at);
    if (!decoder || decoder->tag != 4 || decoder->bodySize < 13) return std::nullopt;
    ByteKit::Bytes result{esds[decoder->bodyStart], static_cast<std::uint8_t>(esds[decoder->bodyStart + 1] & 0xFC)};
    const std::optional<Descriptor> specific = descriptor(esds, decoder->bodyStart + 13);
    if (specific && specific->tag == 5)
        result.insert(result.end(), esds.begin() + static_cast<std::ptrdiff_t>(specific->bodyStart),
                      esds.begin() + static_cast<std::ptrdiff_t>(specific->bodyStart + specific->bodySize));
    return result;
}

namespace {

// The boxes from `at` to the end of `data`, bit rate boxes left out and each elementary stream descriptor
// reduced to its decoder configuration, also inside a QuickTime sound description's "wave" box; bytes that do
// not form a box are kept as they are.
void appendEssentialBoxes(std::span<const std::uint8_t> data, std::size_t at, bool topLevel, ByteKit::Bytes& result) {
    const auto append = [&](std::size_t from, std::size_t to) {
        result.insert(result.end(), data.begin() + static_cast<std::ptrdiff_t>(from),
                      data.begin() + static_cast<std::ptrdiff_t>(to));
    };
    while (data.size() - at >= 8) {
        const std::size_t size = be32(data, at);
        if (size < 8 || size > data.size() - at) {
            append(at, data.size());
            return;
        }
        const FourCC type(be32(data, at + 4));
        const std::span<const std::uint8_t> box = data.subspan(at, size);
        if (type == FourCC("esds")) {
            if (const std::optional<ByteKit::Bytes> essentials = esdsEssentials(box))
                result.insert(result.end(), essentials->begin(), essentials->end());
            else
                append(at, at + size);
        } else if (type == FourCC("wave") && topLevel) {
            append(at + 4, at + 8);
            appendEssentialBoxes(box, 8, false, result);
        } else if (type != FourCC("btrt")) {
            append(at, at + size);
        }
        at += size;
    }
}

} // namespace

ByteKit::Bytes essentialConfig(std::span<const std::uint8_t> entry, Track::Kind kind) {
    const ByteKit::Bytes whole(entry.begin(), entry.end());
    if (kind == Track::Kind::other) return whole;
    const std::size_t fixed = fixedPartLength(entry, kind);
    if (entry.size() < fixed) return whole;

    ByteKit::Bytes result(entry.begin() + 4, entry.begin() + static_cast<std::ptrdiff_t>(fixed));
    appendEssentialBoxes(entry, fixed, true, result);
    return result;
}

} // namespace MediaKit::ClipJoin
