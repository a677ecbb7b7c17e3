/*
 * Finds the Exif and XMP items of a HEIF file, takes the location out of copies of their bytes,
 * and collects the differences as patches; the source is only read. The result is all or nothing:
 * one metadata item that cannot be read or edited discards the patches already collected.
 */
#include "SelvoKit/HEIFLocation.h"

#include "SelvoKit/ByteRanges.h"
#include "SelvoKit/ExifGPS.h"
#include "SelvoKit/HEIFItems.h"
#include "SelvoKit/XMPGPS.h"

#include <algorithm>
#include <utility>

namespace SelvoKit::HEIFLocation {
namespace {

// Far beyond the Exif or XMP of any camera or phone.
constexpr std::uint64_t maxItemBytes = 16 * 1024 * 1024;

enum class Kind { exif, xmp, other };

Kind kind(const HEIFItem& item) {
    if (item.type == MediaKit::FourCC("Exif")) return Kind::exif;
    if (item.type == MediaKit::FourCC("mime") && item.contentType == "application/rdf+xml") return Kind::xmp;
    return Kind::other;
}

// The bytes of the pictures and every other item that is not metadata.
ByteRanges otherItems(const std::vector<HEIFItem>& items) {
    std::vector<ByteRange> ranges;
    for (const auto& item : items) {
        if (kind(item) != Kind::other) continue;
        // Turns offset and length into start and end: offset 100 with length 50 becomes 100 to
        // 150.
        for (const auto& extent : item.extents) ranges.push_back({extent.offset, extent.offset + extent.length});
    }
    return ByteRanges(std::move(ranges));
}

bool removeFromExif(std::span<std::uint8_t> data) {
    const auto tiff = HEIFItems::exifTIFF(data);
    // An Exif item whose TIFF structure cannot be found counts as a failure, not as one without a
    // location.
    return tiff && ExifGPS::remove(*tiff);
}

} // namespace

std::optional<std::vector<BytePatch>> patches(const ByteKit::ByteSource& source) {
    const auto items = HEIFItems::list(source);
    // Items whose data lies past the end of the file: what it holds cannot be told.
    if (!items || std::any_of(items->begin(), items->end(), [](const HEIFItem& item) { return item.isCutShort; }))
        return std::nullopt;
    const ByteRanges others = otherItems(*items);
    // Patching bytes that a picture or other item also uses would change that item too, so such
    // metadata is refused.
    const auto sharesBytes = [&](const HEIFItem& item) {
        return std::any_of(item.extents.begin(), item.extents.end(), [&](const MetadataBlock::Piece& extent) {
            return others.overlaps({extent.offset, extent.offset + extent.length});
        });
    };
    std::vector<BytePatch> patches;
    for (const auto& item : *items) {
        const Kind itemKind = kind(item);
        // A located item without extents has no bytes, hence nothing to remove.
        if (itemKind == Kind::other || (item.isLocated && item.extents.empty())) continue;
        // Protected, encoded or elsewhere stored metadata may hold a location that cannot be
        // edited here, so the answer is nothing and not an empty list.
        if (item.isProtected || !item.isLocated || !item.contentEncoding.empty() || sharesBytes(item))
            return std::nullopt;
        // Joins the item's extents into one block, so a value split between two of them can still
        // be edited.
        auto block = MetadataBlock::read(source, item.extents, maxItemBytes);
        if (!block) return std::nullopt;
        const bool removed = itemKind == Kind::exif ? removeFromExif(block->bytes()) : XMPGPS::blank(block->bytes());
        if (!removed) return std::nullopt;
        block->addPatches(patches);
    }
    return patches;
}

} // namespace SelvoKit::HEIFLocation
