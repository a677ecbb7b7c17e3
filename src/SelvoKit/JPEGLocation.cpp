#include "SelvoKit/JPEGLocation.h"

#include "MediaKit/BigEndian.h"
#include "SelvoKit/ExifGPS.h"
#include "SelvoKit/JPEGSegments.h"
#include "SelvoKit/MPFIndex.h"
#include "SelvoKit/MetadataBlock.h"
#include "SelvoKit/XMPGPS.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <string_view>

namespace SelvoKit::JPEGLocation {
namespace {

using namespace std::string_view_literals;

constexpr std::uint8_t app1 = 0xE1, app2 = 0xE2;
constexpr auto exifSignature = "Exif\0"sv; // and one more byte, normally zero
constexpr std::size_t exifHeader = 6;
constexpr auto xmpSignature = "http://ns.adobe.com/xap/1.0/\0"sv;
// Then the 32-character GUID of the extension, its full length and this chunk's offset in it.
constexpr auto extensionSignature = "http://ns.adobe.com/xmp/extension/\0"sv;
constexpr std::size_t extensionHeader = extensionSignature.size() + 32 + 4 + 4;
// Bounds no camera comes near: pictures listed by an MPF index, bytes of one extended XMP.
constexpr std::size_t maxPictures = 64;
constexpr std::uint64_t maxExtensionBytes = 16 * 1024 * 1024;

bool startsWith(std::span<const std::uint8_t> bytes, std::string_view signature) {
    return bytes.size() >= signature.size() && std::equal(signature.begin(), signature.end(), bytes.begin());
}

// An extended XMP: the chunks of one GUID, each a segment's body after its header.
struct Extension {
    std::uint32_t fullLength = 0;
    std::map<std::uint32_t, MetadataBlock::Piece> chunks; // by offset in the extension
    bool repeatsAChunk = false;
};

class Patcher {
public:
    Patcher(const ByteKit::ByteSource& source, std::vector<BytePatch>& patches) : source(source), patches(patches) {}

    // The header segments of the picture at `start`; of the first one (given `others`), also the offsets
    // of the other pictures its MPF index lists.
    bool picture(std::uint64_t start, std::vector<std::uint64_t>* others) {
        const auto segments = JPEGSegments::header(source, start);
        return segments && std::all_of(segments->begin(), segments->end(),
                                       [&](const JPEGSegment& segment) { return take(segment, others); });
    }

    bool extensions() {
        return std::all_of(extensionsByGUID.begin(), extensionsByGUID.end(),
                           [&](const auto& entry) { return blank(entry.second); });
    }

private:
    bool take(const JPEGSegment& segment, std::vector<std::uint64_t>* others) {
        if ((segment.marker != app1 && segment.marker != app2) || !seen.insert(segment.offset).second) return true;
        const auto head = source.read(segment.bodyOffset(), std::min(segment.bodySize(), extensionHeader));
        if (segment.marker == app1 && startsWith(head, exifSignature) && head.size() >= exifHeader)
            return edit(segment, exifHeader, ExifGPS::remove);
        if (segment.marker == app1 && startsWith(head, xmpSignature))
            return edit(segment, xmpSignature.size(), XMPGPS::blank);
        if (segment.marker == app1 && startsWith(head, extensionSignature) && head.size() == extensionHeader)
            return addChunk(segment, head);
        if (segment.marker == app2 && others && MPFIndex::isIndex(head)) return addPictures(segment, *others);
        return true;
    }

    bool edit(const JPEGSegment& segment, std::size_t skip, bool (*change)(std::span<std::uint8_t>)) {
        auto block = MetadataBlock::read(source, {{segment.bodyOffset(), segment.bodySize()}}, segment.bodySize());
        if (!block || !change(block->bytes().subspan(skip))) return false;
        block->addPatches(patches);
        return true;
    }

    bool addChunk(const JPEGSegment& segment, const ByteKit::Bytes& head) {
        const std::string guid(head.begin() + extensionSignature.size(), head.begin() + extensionSignature.size() + 32);
        Extension& extension = extensionsByGUID[guid];
        extension.fullLength = MediaKit::be32(head, extensionHeader - 8);
        const MetadataBlock::Piece piece{segment.bodyOffset() + extensionHeader, segment.bodySize() - extensionHeader};
        extension.repeatsAChunk |= !extension.chunks.emplace(MediaKit::be32(head, extensionHeader - 4), piece).second;
        return true;
    }

    bool addPictures(const JPEGSegment& segment, std::vector<std::uint64_t>& others) {
        const auto body = source.read(segment.bodyOffset(), segment.bodySize());
        const auto listed = MPFIndex::otherPictures(body);
        if (!listed) return false;
        for (const std::uint64_t offset : *listed) others.push_back(segment.bodyOffset() + offset);
        return true;
    }

    // An extension whose chunks fit together is blanked like a packet; one with chunks missing or repeated
    // cannot be, and is refused unless it holds no "GPS" at all.
    bool blank(const Extension& extension) {
        std::vector<MetadataBlock::Piece> pieces;
        std::uint64_t expected = 0;
        bool whole = !extension.repeatsAChunk;
        for (const auto& [offset, piece] : extension.chunks) {
            whole = whole && offset == expected;
            expected += piece.length;
            pieces.push_back(piece);
        }
        whole = whole && expected == extension.fullLength;
        auto block = MetadataBlock::read(source, pieces, maxExtensionBytes);
        if (!block) return false;
        if (!whole) {
            const std::string_view text(reinterpret_cast<const char*>(block->bytes().data()), block->bytes().size());
            return text.find("GPS") == std::string_view::npos;
        }
        if (!XMPGPS::blank(block->bytes())) return false;
        block->addPatches(patches);
        return true;
    }

    const ByteKit::ByteSource& source;
    std::vector<BytePatch>& patches;
    std::set<std::uint64_t> seen; // segments already taken, however many pictures lead to them
    std::map<std::string, Extension> extensionsByGUID;
};

} // namespace

std::optional<std::vector<BytePatch>> patches(const ByteKit::ByteSource& source) {
    std::vector<BytePatch> patches;
    Patcher patcher(source, patches);
    std::vector<std::uint64_t> others;
    if (!patcher.picture(0, &others)) return std::nullopt;
    std::sort(others.begin(), others.end());
    others.erase(std::unique(others.begin(), others.end()), others.end());
    if (others.size() > maxPictures) return std::nullopt;
    for (const std::uint64_t start : others) {
        // Where no JPEG starts (a stale index) there is no picture to read, for any reader.
        if (!JPEGSegments::startsAt(source, start)) continue;
        if (!patcher.picture(start, nullptr)) return std::nullopt;
    }
    if (!patcher.extensions()) return std::nullopt;
    return patches;
}

} // namespace SelvoKit::JPEGLocation
