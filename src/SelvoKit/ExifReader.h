#pragma once

#include "ByteKit/ByteSource.h"
#include "SelvoKit/PhotoProperties.h"

#include <optional>

namespace SelvoKit::ExifReader {

// Sets Exiv2 up, once for the process and safe to call from any thread: ISO media files (CR3, HEIF) read,
// the XMP parser initialised under a lock of its own before any thread parses, the library's log muted.
// `read` calls it itself.
void prepare();

// The metadata Exiv2 finds in a photo file of any format it knows, read through the byte source and never
// memory-mapped; absent when the format is unknown or the file cannot be read. Never throws.
std::optional<PhotoProperties> read(const ByteKit::ByteSource& source);

} // namespace SelvoKit::ExifReader
