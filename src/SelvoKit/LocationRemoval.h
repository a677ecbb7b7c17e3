#pragma once

#include "ByteKit/ByteSource.h"
#include "ByteKit/Bytes.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace SelvoKit {

// Bytes written over a file's own bytes from an offset on; the file keeps its length.
struct BytePatch {
    std::uint64_t offset = 0;
    ByteKit::Bytes bytes;

    bool operator==(const BytePatch&) const = default;
};

namespace LocationRemoval {

// The patches that remove every GPS location from a JPEG or HEIC file without moving any other byte,
// sorted by offset and never overlapping: empty when the file carries no location, absent when it cannot
// be parsed well enough to tell (or a read fails). Covered are the Exif GPS directory (in a JPEG's APP1
// segments, in the other pictures of its MPF index, in a HEIF file's Exif items) and the XMP exif:GPS*
// properties (JPEG standard and extended XMP, HEIF XMP items). Only the metadata is read, never the
// picture data.
std::optional<std::vector<BytePatch>> patches(const ByteKit::ByteSource& source);

} // namespace LocationRemoval

} // namespace SelvoKit
