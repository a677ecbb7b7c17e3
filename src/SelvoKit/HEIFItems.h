#pragma once

#include "ByteKit/ByteSource.h"
#include "MediaKit/FourCC.h"
#include "SelvoKit/MetadataBlock.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace SelvoKit {

// One item of a HEIF file's meta box (a picture, a tile, Exif, XMP) and where its data lies in the file.
struct HEIFItem {
    std::uint32_t id = 0;
    MediaKit::FourCC type;
    std::string contentType;     // of a "mime" item
    std::string contentEncoding; // of a "mime" item; empty when stored as it is
    bool isProtected = false;
    // False when its data lies in another file or inside another item, so no file offsets can be given.
    bool isLocated = true;
    std::vector<MetadataBlock::Piece> extents; // file offsets, in the order the item's data runs
    // Its data runs past the end of the file (one cut short): the extents stop there.
    bool isCutShort = false;
};

namespace HEIFItems {

// The typed items (item information entries of version 2 or 3) of the meta box of an ISO base media file
// that starts with a file-type box, with their extents from the item locations (in the file, or in the
// meta box's item data box). Nothing when there is no meta box with item information and locations, or
// they are damaged or implausibly large; an item whose data the file no longer holds whole is marked cut short.
std::optional<std::vector<HEIFItem>> list(const ByteKit::ByteSource& source);

// The TIFF structure in the data of an Exif item, which starts with a 4-byte count of the bytes between it and
// the TIFF header; nothing when that count leads past the data.
std::optional<std::span<std::uint8_t>> exifTIFF(std::span<std::uint8_t> item);

} // namespace HEIFItems

} // namespace SelvoKit
