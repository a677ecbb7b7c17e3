#pragma once

#include "ByteKit/ByteSource.h"
#include "SelvoKit/Image.h"

#include <optional>

namespace SelvoKit {

// Decodes a PNG file (any bit depth, palette, grey or colour, with or without alpha) with its long side at most
// `maxPixels`, row by row into the scaling, so only interlaced pictures are ever held whole (within the decode
// budget). Absent for damaged or truncated files, for pictures beyond the pixel limit or the decode budget, and
// when a read of the source fails.
std::optional<Image> decodePNG(const ByteKit::ByteSource& source, int maxPixels);

} // namespace SelvoKit
