#pragma once

#include <cstdint>
#include <span>

namespace MediaKit {

// True when the bytes decode as a picture: JPEG (libjpeg-turbo), PNG (libpng), HEIF (libheif), a camera RAW
// file (LibRaw) or TIFF (libtiff), told apart by their signatures. Pictures too large to decode without
// holding gigabytes are refused rather than decoded.
bool opensAsImage(std::span<const std::uint8_t> data);

} // namespace MediaKit
