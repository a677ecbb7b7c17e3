#pragma once

#include "ByteKit/ByteSource.h"
#include "SelvoKit/LocationRemoval.h"

#include <optional>
#include <vector>

// The location in a HEIF file: its "Exif" items (a 4-byte offset to the TIFF header, then the Exif block)
// and its XMP items ("mime" items of type "application/rdf+xml").
namespace SelvoKit::HEIFLocation {

// The patches that remove it, in the order found; empty when there is none, nothing when the file cannot
// be read well enough to tell. The source's read errors pass out.
std::optional<std::vector<BytePatch>> patches(const ByteKit::ByteSource& source);

} // namespace SelvoKit::HEIFLocation
