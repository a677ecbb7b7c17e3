#pragma once

#include "ByteKit/ByteSource.h"
#include "SelvoKit/PhotoProperties.h"

#include <optional>

namespace SelvoKit::ExifReader {

// The metadata Exiv2 finds in a photo file of any format it knows, read through the byte source and never
// memory-mapped; absent when the format is unknown or the file cannot be read. Never throws.
std::optional<PhotoProperties> read(const ByteKit::ByteSource& source);

} // namespace SelvoKit::ExifReader
