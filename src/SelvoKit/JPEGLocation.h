#pragma once

#include "ByteKit/ByteSource.h"
#include "SelvoKit/LocationRemoval.h"

#include <optional>
#include <vector>

// The location in a JPEG file: the Exif (APP1 "Exif") and XMP (APP1 standard and extended XMP) of its
// first picture and of the other pictures its MPF index lists.
namespace SelvoKit::JPEGLocation {

// The patches that remove it, in the order found; empty when there is none, nothing when the file cannot
// be read well enough to tell. The source's read errors pass out.
std::optional<std::vector<BytePatch>> patches(const ByteKit::ByteSource& source);

} // namespace SelvoKit::JPEGLocation
