#include "SelvoKit/ExifBlocks.h"

#include "MediaKit/BigEndian.h"
#include "MediaKit/BoxReader.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>

namespace SelvoKit::ExifBlocks {
namespace {

using MediaKit::Box;
using MediaKit::BoxReader;
using MediaKit::FourCC;

// More than any camera writes: a damaged length asks for no more.
constexpr std::uint64_t largestBlock = 16 * 1024 * 1024;

// The box inside a CR3 file's movie box that holds the CMT boxes.
constexpr std::array<std::uint8_t, 16> canonMetadata{0x85, 0xC0, 0xB6, 0x87, 0x82, 0x0F, 0x11, 0xE0,
                                                     0x81, 0x11, 0xF4, 0xCE, 0x46, 0x2B, 0x6A, 0x48};

// Big-endian fields read in turn; reading past the end gives 0 and marks the whole read as failed.
class Fields {
public:
    explicit Fields(const ByteKit::Bytes& bytes, std::size_t start = 0) : bytes(bytes), at(start) {}

    std::uint64_t number(std::uint64_t size) {
        if (size > 8 || bytes.size() < at || bytes.size() - at < size) {
            failed = true;
            return 0;
        }
        std::uint64_t value = 0;
        for (std::uint64_t i = 0; i < size; ++i) value = value << 8 | bytes[at++];
        return value;
    }

    bool failed = false;

private:
    const ByteKit::Bytes& bytes;
    std::size_t at;
};

std::optional<Box> child(const BoxReader& reader, const Box& parent, FourCC type, std::uint64_t skip = 0) {
    for (const Box& box : reader.children(parent, skip)) {
        if (box.type == type) return box;
    }
    return std::nullopt;
}

// The id of the item of type "Exif" that an item-information box lists.
std::optional<std::uint64_t> exifItem(const BoxReader& reader, const Box& itemInfo) {
    const ByteKit::Bytes version = reader.data(itemInfo.payloadOffset(), 1);
    if (version.empty()) return std::nullopt;
    for (const Box& entry : reader.children(itemInfo, version[0] == 0 ? 6 : 8)) {
        if (entry.type != FourCC("infe")) continue;
        const ByteKit::Bytes payload = reader.data(entry.payloadOffset(), 16);
        Fields fields(payload);
        const std::uint64_t entryVersion = fields.number(4) >> 24;
        if (entryVersion < 2) continue;
        const std::uint64_t id = fields.number(entryVersion == 2 ? 2 : 4);
        fields.number(2); // protection index
        if (FourCC(static_cast<std::uint32_t>(fields.number(4))) == FourCC("Exif") && !fields.failed) return id;
    }
    return std::nullopt;
}

struct Extent {
    std::uint64_t offset = 0;
    std::uint64_t length = 0; // 0: up to the end of the data
};

struct ItemLocation {
    bool inItemData = false; // in the meta box's item-data box rather than in the file
    std::vector<Extent> extents;
};

std::optional<ItemLocation> location(const ByteKit::Bytes& itemLocations, std::uint64_t item) {
    Fields fields(itemLocations);
    const std::uint64_t version = fields.number(4) >> 24;
    const std::uint64_t sizes = fields.number(1), moreSizes = fields.number(1);
    const std::uint64_t offsetSize = sizes >> 4, lengthSize = sizes & 15, baseSize = moreSizes >> 4;
    const std::uint64_t indexSize = version >= 1 ? moreSizes & 15 : 0;
    const std::uint64_t count = fields.number(version < 2 ? 2 : 4);
    for (std::uint64_t i = 0; i < count && !fields.failed; ++i) {
        ItemLocation found;
        const std::uint64_t id = fields.number(version < 2 ? 2 : 4);
        if (version >= 1) found.inItemData = (fields.number(2) & 15) == 1;
        fields.number(2); // data reference
        const std::uint64_t base = fields.number(baseSize);
        const std::uint64_t extents = fields.number(2);
        for (std::uint64_t e = 0; e < extents && !fields.failed; ++e) {
            fields.number(indexSize);
            Extent extent;
            const std::uint64_t offset = fields.number(offsetSize);
            extent.length = fields.number(lengthSize);
            if (__builtin_add_overflow(base, offset, &extent.offset)) return std::nullopt;
            found.extents.push_back(extent);
        }
        if (fields.failed) return std::nullopt;
        if (id == item) return found;
    }
    return std::nullopt;
}

// The bytes of an item's extents in turn, as far as the data holds them.
ByteKit::Bytes itemBytes(const BoxReader& reader, const ItemLocation& where, std::uint64_t start, std::uint64_t end) {
    ByteKit::Bytes bytes;
    for (const Extent& extent : where.extents) {
        std::uint64_t from = 0;
        if (__builtin_add_overflow(start, extent.offset, &from) || from >= end) break;
        const std::uint64_t length = extent.length == 0 ? end - from : std::min(extent.length, end - from);
        if (length > largestBlock - bytes.size()) break;
        const ByteKit::Bytes piece = reader.data(from, static_cast<std::size_t>(length));
        bytes.insert(bytes.end(), piece.begin(), piece.end());
        if (piece.size() < length) break;
    }
    return bytes;
}

// A HEIF item's Exif data: a 4-byte offset from its end to the TIFF header, then the TIFF structure.
std::optional<Block> heifExif(const BoxReader& reader, const Box& meta) {
    const auto itemInfo = child(reader, meta, "iinf", 4);
    const auto itemLocations = child(reader, meta, "iloc", 4);
    if (!itemInfo || !itemLocations || itemLocations->payloadSize() > largestBlock) return std::nullopt;
    const auto item = exifItem(reader, *itemInfo);
    const auto where = item ? location(reader.payload(*itemLocations), *item) : std::nullopt;
    if (!where) return std::nullopt;
    ByteKit::Bytes exif;
    if (where->inItemData) {
        const auto itemData = child(reader, meta, "idat", 4);
        if (!itemData) return std::nullopt;
        exif = itemBytes(reader, *where, itemData->payloadOffset(), itemData->end());
    } else {
        exif = itemBytes(reader, *where, 0, reader.size());
    }
    if (exif.size() < 4 || MediaKit::be32(exif, 0) > exif.size() - 4) return std::nullopt;
    return Block{ByteKit::Bytes(exif.begin() + 4 + MediaKit::be32(exif, 0), exif.end()), Root::image};
}

// A CR3 file's CMT1 (IFD0) and CMT2 (the Exif directory), inside the movie box's Canon box.
std::vector<Block> canonBlocks(const BoxReader& reader, const Box& movie) {
    std::vector<Block> blocks;
    for (const Box& box : reader.children(movie)) {
        if (box.type != FourCC("uuid") || reader.data(box.payloadOffset(), 16) !=
                                               ByteKit::Bytes(canonMetadata.begin(), canonMetadata.end()))
            continue;
        for (const Box& part : reader.children(box, 16)) {
            if (part.payloadSize() > largestBlock) continue;
            if (part.type == FourCC("CMT1")) blocks.push_back({reader.payload(part), Root::image});
            if (part.type == FourCC("CMT2")) blocks.push_back({reader.payload(part), Root::photo});
        }
    }
    return blocks;
}

} // namespace

std::vector<Block> isoMedia(const ByteKit::ByteSource& source) {
    try {
        // The reader only borrows the source, for the length of this call.
        const BoxReader reader(std::shared_ptr<const ByteKit::ByteSource>(std::shared_ptr<void>(), &source));
        const auto boxes = reader.children(0, reader.size());
        if (boxes.empty() || boxes.front().type != FourCC("ftyp")) return {};
        std::vector<Block> blocks;
        for (const Box& box : boxes) {
            if (box.type == FourCC("meta")) {
                if (auto exif = heifExif(reader, box)) blocks.push_back(std::move(*exif));
            } else if (box.type == FourCC("moov")) {
                for (Block& block : canonBlocks(reader, box)) blocks.push_back(std::move(block));
            }
        }
        return blocks;
    } catch (...) { // failed reads, no memory
        return {};
    }
}

} // namespace SelvoKit::ExifBlocks
