#pragma once

#include "ByteKit/ByteSource.h"
#include "SelvoKit/Image.h"

#include <optional>

namespace SelvoKit {

// Decodes the primary picture of a HEIF file with its long side at most `maxPixels`, its rotation and mirroring
// applied (so upright), deeper samples taken down to 8 bits. Absent for what libheif cannot decode and for
// pictures beyond the pixel limit.
std::optional<Image> decodeHEIF(const ByteKit::ByteSource& source, int maxPixels);

} // namespace SelvoKit
