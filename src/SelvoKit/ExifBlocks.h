#pragma once

#include "ByteKit/ByteSource.h"

#include <vector>

// The Exif blocks of ISO media files (HEIF, CR3), found without parsing the rest of the container, so that a
// file whose other boxes are damaged, cut short or refused by the metadata library still gives its details.
namespace SelvoKit::ExifBlocks {

// Where a block's first directory belongs: IFD0 of a whole TIFF structure, or the Exif directory stored
// alone as one (Canon's CMT2).
enum class Root { image, photo };

struct Block {
    ByteKit::Bytes tiff; // from the TIFF header on; cut short when the file is
    Root root = Root::image;
};

// A HEIF file's Exif item, a CR3 file's CMT1 and CMT2 boxes; empty for other files and when none can be
// read. Never throws.
std::vector<Block> isoMedia(const ByteKit::ByteSource& source);

} // namespace SelvoKit::ExifBlocks
