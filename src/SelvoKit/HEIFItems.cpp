/*
 * Lists the items of a HEIF file by joining two tables of its meta box: the item information says
 * what each item is, the item locations say where its bytes lie. Each table is loaded whole and
 * read field by field, then the two are matched by item id. Damage to either table gives up the
 * whole list, while data lying past the end of the file only marks its item as cut short.
 */
#include "SelvoKit/HEIFItems.h"

#include "MediaKit/BigEndian.h"
#include "MediaKit/BoxReader.h"

#include <algorithm>
#include <limits>
#include <map>
#include <memory>
#include <span>

namespace SelvoKit::HEIFItems {
namespace {

using MediaKit::Box;
using MediaKit::BoxReader;

// Far beyond any camera's or phone's meta box: a few kilobytes, hundreds of items for the largest tiled pictures.
constexpr std::uint64_t maxBoxPayload = 16 * 1024 * 1024;
// Bounds the items of either table.
constexpr std::size_t maxItems = 65536;
// Bounds the extents of all items together, not of each one.
constexpr std::size_t maxExtents = 262144;

// Big-endian fields read one after another; reading past the end fails and stays failed.
class Fields {
public:
    explicit Fields(std::span<const std::uint8_t> bytes) : bytes(bytes) {}

    bool ok() const { return !failed; }
    std::size_t position() const { return at; }

    std::uint64_t number(std::size_t size) {
        // `at` stays within the size, so the subtraction cannot wrap. A size of 0 fits even at the
        // end and leaves the position where it is, which suits fields a file leaves out.
        if (failed || bytes.size() - at < size) {
            failed = true;
            return 0;
        }
        const std::uint64_t value = MediaKit::beN(bytes, at, size);
        at += size;
        return value;
    }

    // A zero-terminated text; one cut off by the end runs to it.
    std::string text() {
        std::string value;
        while (!failed && at < bytes.size() && bytes[at] != 0) value.push_back(static_cast<char>(bytes[at++]));
        // Steps over the terminator; text cut off by the end has none.
        if (at < bytes.size()) ++at;
        return value;
    }

private:
    std::span<const std::uint8_t> bytes;
    std::size_t at = 0;
    bool failed = false;
};

// The first box of the type wins; later ones are ignored.
std::optional<Box> child(const std::vector<Box>& boxes, MediaKit::FourCC type) {
    const auto found = std::find_if(boxes.begin(), boxes.end(), [&](const Box& box) { return box.type == type; });
    if (found == boxes.end()) return std::nullopt;
    return *found;
}

std::optional<ByteKit::Bytes> payload(const BoxReader& reader, const Box& box) {
    // The size is checked before the payload is loaded, so a huge claimed size costs no memory.
    if (box.truncated || box.payloadSize() > maxBoxPayload) return std::nullopt;
    return reader.payload(box);
}

// Reads a version byte, 3 bytes of flags, the id (2 bytes in version 2, 4 above it), 2 bytes of
// protection index and the 4-byte type. Failed reads give 0 and the failure sticks, so one check
// after the type covers them all: a version 2 entry of 11 bytes fails there, as the fixed part
// takes 12.
std::optional<HEIFItem> itemInfo(std::span<const std::uint8_t> infe) {
    Fields fields(infe);
    const auto version = fields.number(1);
    fields.number(3);
    if (version < 2) return std::nullopt; // untyped entries of old writers
    HEIFItem item;
    item.id = static_cast<std::uint32_t>(fields.number(version == 2 ? 2 : 4));
    item.isProtected = fields.number(2) != 0;
    item.type = MediaKit::FourCC(static_cast<std::uint32_t>(fields.number(4)));
    if (!fields.ok()) return std::nullopt;
    fields.text(); // the item's name
    if (item.type == MediaKit::FourCC("mime")) {
        item.contentType = fields.text();
        item.contentEncoding = fields.text();
    }
    return item;
}

std::optional<std::vector<HEIFItem>> itemInfos(const BoxReader& reader, const Box& iinf) {
    const auto header = reader.data(iinf.payloadOffset(), 1);
    if (header.empty()) return std::nullopt;
    std::vector<HEIFItem> items;
    // The entries follow 4 bytes of version and flags and an entry count, which takes 2 bytes in
    // version 0 and 4 in later ones; hence 6 or 8.
    for (const Box& infe : reader.children(iinf, header[0] == 0 ? 6 : 8)) {
        if (infe.type != MediaKit::FourCC("infe")) continue;
        const auto bytes = payload(reader, infe);
        // An entry that cannot be loaded ends the whole listing, whereas an untyped one is merely
        // left out.
        if (!bytes) return std::nullopt;
        if (auto item = itemInfo(*bytes)) items.push_back(std::move(*item));
        if (items.size() > maxItems) return std::nullopt;
    }
    return items;
}

// What the location table says of one item, kept until it is matched to the item's information by
// id.
struct Location {
    bool isLocated = true;
    std::vector<MetadataBlock::Piece> extents;
    bool isCutShort = false;
};

// An extent's place in the file: at a file offset (construction method 0) or inside the item data box
// (method 1); a length of 0 runs to the end of either. What lies past the end is cut off, and `cutShort` set.
std::optional<MetadataBlock::Piece> place(std::uint64_t offset, std::uint64_t length, int method,
                                          std::uint64_t fileSize, const std::optional<Box>& idat, bool& cutShort) {
    std::uint64_t start = 0, end = fileSize;
    if (method == 1) {
        if (!idat) return std::nullopt;
        start = idat->payloadOffset();
        end = idat->end();
    }
    // Comparing with the room left, before adding, keeps start + offset from overflowing. With
    // item data from 1000 to 1100, offset 90 and length 30 give a piece at 1090 of 10 bytes,
    // marked cut short; offset 20 and length 0 give one at 1020 of 80 bytes, which is whole.
    const bool outside = offset > end - start;
    const std::uint64_t at = outside ? end : start + offset;
    if (length == 0) length = end - at;
    // The earlier value is kept, so one short extent marks the item whatever extents follow.
    cutShort = cutShort || outside || length > end - at;
    return MetadataBlock::Piece{at, std::min(length, end - at)};
}

std::optional<std::map<std::uint32_t, Location>> locations(std::span<const std::uint8_t> iloc, std::uint64_t fileSize,
                                                           const std::optional<Box>& idat) {
    Fields fields(iloc);
    const auto version = fields.number(1);
    fields.number(3);
    const auto sizes = fields.number(2);
    // Four sizes of 4 bits each, in bytes: 0x4400 means 4-byte offsets, 4-byte lengths, and no
    // base or index.
    const std::size_t offsetSize = sizes >> 12, lengthSize = sizes >> 8 & 0xF, baseSize = sizes >> 4 & 0xF;
    // Version 0 has no extent index, so its last 4 bits are not taken as a size.
    const std::size_t indexSize = version == 0 ? 0 : sizes & 0xF;
    const auto valid = [](std::size_t size) { return size == 0 || size == 4 || size == 8; };
    if (version > 2 || !valid(offsetSize) || !valid(lengthSize) || !valid(baseSize) || !valid(indexSize))
        return std::nullopt;
    const auto count = fields.number(version < 2 ? 2 : 4);
    if (count > maxItems) return std::nullopt;

    std::map<std::uint32_t, Location> found;
    std::size_t extents = 0;
    for (std::uint64_t i = 0; i < count && fields.ok(); ++i) {
        const auto id = static_cast<std::uint32_t>(fields.number(version < 2 ? 2 : 4));
        const int method = version == 0 ? 0 : static_cast<int>(fields.number(2) & 0xF);
        const auto dataReference = fields.number(2);
        const auto base = fields.number(baseSize);
        const auto extentCount = fields.number(2);
        // Extents with offset and length sizes of 0 take up no bytes of the table, so its length
        // does not limit their number; this running total does, and is checked before they are
        // read.
        extents += extentCount;
        if (extents > maxExtents) return std::nullopt;
        Location location;
        location.isLocated = dataReference == 0 && method <= 1;
        for (std::uint64_t e = 0; e < extentCount; ++e) {
            // Read only to step over it.
            fields.number(indexSize);
            const auto offset = fields.number(offsetSize);
            const auto length = fields.number(lengthSize);
            // Skipped only after its fields are read, so that the next entry starts at the right
            // byte.
            if (!location.isLocated) continue;
            // Refuses a sum of base and offset that would wrap round to a small position.
            if (offset > std::numeric_limits<std::uint64_t>::max() - base) return std::nullopt;
            const auto piece = place(base + offset, length, method, fileSize, idat, location.isCutShort);
            if (!piece) return std::nullopt;
            location.extents.push_back(*piece);
        }
        // If an id comes twice, the later entry replaces the earlier.
        found[id] = std::move(location);
    }
    if (!fields.ok()) return std::nullopt;
    return found;
}

} // namespace

std::optional<std::vector<HEIFItem>> list(const ByteKit::ByteSource& source) {
    // The reader only borrows the source for this call.
    const BoxReader reader(std::shared_ptr<const ByteKit::ByteSource>(std::shared_ptr<void>(), &source));
    const auto top = reader.children(0, reader.size());
    if (top.empty() || top.front().type != MediaKit::FourCC("ftyp")) return std::nullopt;
    const auto meta = child(top, "meta");
    if (!meta || meta->truncated) return std::nullopt;
    // The meta box has 4 bytes of version and flags before its child boxes.
    const auto boxes = reader.children(*meta, 4);
    const auto iinf = child(boxes, "iinf");
    const auto iloc = child(boxes, "iloc");
    const auto idat = child(boxes, "idat");
    if (!iinf || !iloc) return std::nullopt;

    auto items = itemInfos(reader, *iinf);
    const auto ilocBytes = payload(reader, *iloc);
    if (!items || !ilocBytes) return std::nullopt;
    const auto located = locations(*ilocBytes, reader.size(), idat);
    if (!located) return std::nullopt;
    for (auto& item : *items) {
        const auto found = located->find(item.id);
        // An item without a location entry stays in the list with no extents, still marked as
        // located.
        if (found == located->end()) continue;
        item.isLocated = found->second.isLocated;
        item.extents = found->second.extents;
        item.isCutShort = found->second.isCutShort;
    }
    return items;
}

std::optional<std::span<std::uint8_t>> exifTIFF(std::span<std::uint8_t> item) {
    // The first test keeps the subtraction from wrapping. In an item of 20 bytes a count of 6 is
    // within the 16 that follow it, and the TIFF structure starts at byte 10.
    if (item.size() < 4 || MediaKit::be32(item, 0) > item.size() - 4) return std::nullopt;
    return item.subspan(4 + MediaKit::be32(item, 0));
}

} // namespace SelvoKit::HEIFItems
