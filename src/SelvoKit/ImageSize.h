#pragma once

#include "ByteKit/ByteSource.h"
#include "SelvoKit/AreaResize.h"

#include <optional>

// Stored pixel sizes (before any orientation is applied), read from the headers that each decoder itself
// reads, so they match what decoding gives. Every reader gives nothing for an unreadable header and for a
// picture beyond the pixel limit: decoding such a picture would exhaust memory, so nothing should try.
namespace SelvoKit::ImageSize {

enum class Format { jpeg, png, tiff, heif };

// The rendered format that the source's first bytes announce.
std::optional<Format> renderedFormat(const ByteKit::ByteSource& source);

std::optional<PixelSize> jpeg(const ByteKit::ByteSource& source); // TurboJPEG's header
std::optional<PixelSize> png(const ByteKit::ByteSource& source);  // the IHDR chunk
std::optional<PixelSize> tiff(const ByteKit::ByteSource& source); // libtiff's first directory
std::optional<PixelSize> heif(const ByteKit::ByteSource& source); // libheif's primary image, untransformed
std::optional<PixelSize> raw(const ByteKit::ByteSource& source);  // LibRaw's developed size

// A rendered file (JPEG, PNG, TIFF or HEIF, told apart by its first bytes, not its name).
std::optional<PixelSize> rendered(const ByteKit::ByteSource& source);

} // namespace SelvoKit::ImageSize
