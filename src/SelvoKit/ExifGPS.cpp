#include "SelvoKit/ExifGPS.h"

#include "SelvoKit/ByteRanges.h"
#include "SelvoKit/TIFFView.h"

#include <algorithm>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace SelvoKit::ExifGPS {
namespace {

constexpr std::uint16_t gpsPointer = 0x8825;
constexpr std::uint16_t thumbnailOffset = 0x0201, thumbnailLength = 0x0202;
// Far more directories, links and entries than any camera writes, against loops and absurd chains in
// damaged blocks.
constexpr std::size_t maxDirectories = 64, maxLinks = 1024, maxEntries = 65536;

bool linksDirectories(std::uint16_t tag) {
    return tag == 0x8769 || tag == 0xA005 || tag == 0x014A; // Exif, interoperability, sub-images
}

// The directory offsets an entry links to: its value, or the array of them its value points to.
void addLinks(const TIFFView& view, const TIFFEntry& entry, std::vector<std::uint64_t>& pending) {
    if (entry.type != 4 && entry.type != 13) return;
    if (entry.count == 1) {
        pending.push_back(entry.value);
        return;
    }
    const std::uint64_t size = view.bytes().size();
    for (std::uint64_t i = 0; i < std::min<std::uint64_t>(entry.count, maxDirectories); ++i) {
        const std::uint64_t at = std::uint64_t{entry.value} + 4 * i;
        if (at + 4 > size) break;
        pending.push_back(view.number(at, 4));
    }
}

// The bytes that everything but the GPS data takes: the header, every directory reached from IFD0 other
// than through its GPS pointer (the chain of next directories, Exif, interoperability and sub-image
// directories), their values and the thumbnail. Nothing when such a directory holds a GPS pointer of its
// own, or there are implausibly many to walk.
std::optional<ByteRanges> otherMetadata(const TIFFView& view) {
    const std::uint64_t size = view.bytes().size();
    std::vector<ByteRange> used{{0, 8}};
    const auto add = [&](std::uint64_t offset, std::uint64_t length) {
        if (offset < size && length > 0) used.push_back({offset, offset + std::min(length, size - offset)});
    };
    std::vector<std::uint64_t> pending{view.firstDirectory()};
    std::set<std::uint64_t> visited;
    std::size_t entries = 0;
    while (!pending.empty()) {
        const std::uint64_t offset = pending.back();
        pending.pop_back();
        if (offset == 0 || visited.contains(offset)) continue;
        if (visited.size() == maxDirectories || pending.size() > maxLinks) return std::nullopt;
        visited.insert(offset);
        const auto directory = view.directory(offset);
        if (!directory) continue; // no reader gets anything from it
        entries += directory->entries.size();
        if (entries > maxEntries) return std::nullopt;
        add(offset, directory->size());
        pending.push_back(directory->next);
        std::optional<std::uint32_t> thumbnail, thumbnailSize;
        for (const auto& entry : directory->entries) {
            if (entry.tag == gpsPointer) {
                if (offset != view.firstDirectory()) return std::nullopt;
                continue;
            }
            if (!entry.isInline()) add(entry.value, entry.valueSize());
            if (linksDirectories(entry.tag)) addLinks(view, entry, pending);
            if (entry.tag == thumbnailOffset) thumbnail = entry.value;
            if (entry.tag == thumbnailLength) thumbnailSize = entry.value;
        }
        if (thumbnail && thumbnailSize) add(*thumbnail, *thumbnailSize);
    }
    return ByteRanges(std::move(used));
}

// The GPS directory a pointer leads to and its values; false when any of it is not wholly in the block.
bool addGPSData(const TIFFView& view, const TIFFEntry& pointer, std::vector<ByteRange>& gps) {
    if ((pointer.type != 4 && pointer.type != 13) || pointer.count != 1) return false;
    const auto directory = view.directory(pointer.value);
    if (!directory) return false;
    gps.push_back({directory->offset, directory->offset + directory->size()});
    const std::uint64_t size = view.bytes().size();
    for (const auto& entry : directory->entries) {
        if (entry.isInline()) continue;
        if (entry.value > size || entry.valueSize() > size - entry.value) return false;
        gps.push_back({entry.value, entry.value + entry.valueSize()});
    }
    return true;
}

// IFD0's table without the removed entries: the count lowered, the kept entries and the next-directory
// offset moved up, zeros in the freed bytes at its end.
std::vector<std::uint8_t> shortenedTable(const TIFFView& view, const TIFFDirectory& ifd0,
                                         const std::vector<TIFFEntry>& kept) {
    const auto source = view.bytes();
    std::vector<std::uint8_t> table(ifd0.size(), 0);
    view.put16(table, 0, static_cast<std::uint16_t>(kept.size()));
    auto out = table.begin() + 2;
    for (const auto& entry : kept) {
        const auto start = source.begin() + static_cast<std::ptrdiff_t>(entry.position);
        out = std::copy(start, start + 12, out);
    }
    const auto next = source.begin() + static_cast<std::ptrdiff_t>(ifd0.offset + ifd0.size() - 4);
    std::copy(next, next + 4, out);
    return table;
}

} // namespace

bool remove(std::span<std::uint8_t> tiff) {
    const auto view = TIFFView::open(tiff);
    if (!view) return false;
    const auto ifd0 = view->directory(view->firstDirectory());
    if (!ifd0) return false;

    std::vector<TIFFEntry> kept;
    std::vector<ByteRange> gps;
    for (const auto& entry : ifd0->entries) {
        if (entry.tag != gpsPointer) {
            kept.push_back(entry);
        } else if (!addGPSData(*view, entry, gps)) {
            return false;
        }
    }
    if (gps.empty()) return true;
    const auto others = otherMetadata(*view);
    if (!others) return false;
    if (std::any_of(gps.begin(), gps.end(), [&](ByteRange range) { return others->overlaps(range); })) return false;

    const auto table = shortenedTable(*view, *ifd0, kept);
    for (const ByteRange span : gps) {
        std::fill(tiff.begin() + static_cast<std::ptrdiff_t>(span.begin),
                  tiff.begin() + static_cast<std::ptrdiff_t>(span.end), 0);
    }
    std::copy(table.begin(), table.end(), tiff.begin() + static_cast<std::ptrdiff_t>(ifd0->offset));
    return true;
}

} // namespace SelvoKit::ExifGPS
