#include "SelvoKit/ExifBlocks.h"

#include "MediaKit/BoxReader.h"
#include "SelvoKit/HEIFItems.h"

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

// A HEIF file's Exif item, as far as the file holds it: a 4-byte offset from its end to the TIFF header, then
// the TIFF structure.
std::optional<Block> heifExif(const ByteKit::ByteSource& source) {
    const auto items = HEIFItems::list(source);
    if (!items) return std::nullopt;
    const auto item = std::find_if(items->begin(), items->end(),
                                   [](const HEIFItem& found) { return found.type == FourCC("Exif"); });
    if (item == items->end() || !item->isLocated) return std::nullopt;
    ByteKit::Bytes exif;
    for (const auto& extent : item->extents) {
        if (extent.length > largestBlock - exif.size()) break;
        const ByteKit::Bytes piece = source.read(extent.offset, static_cast<std::size_t>(extent.length));
        exif.insert(exif.end(), piece.begin(), piece.end());
        if (piece.size() < extent.length) break;
    }
    const auto tiff = HEIFItems::exifTIFF(exif);
    if (!tiff) return std::nullopt;
    return Block{ByteKit::Bytes(tiff->begin(), tiff->end()), Root::image};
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
        if (auto exif = heifExif(source)) blocks.push_back(std::move(*exif));
        for (const Box& box : boxes) {
            if (box.type == FourCC("moov")) {
                for (Block& block : canonBlocks(reader, box)) blocks.push_back(std::move(block));
            }
        }
        return blocks;
    } catch (...) { // failed reads, no memory
        return {};
    }
}

} // namespace SelvoKit::ExifBlocks
