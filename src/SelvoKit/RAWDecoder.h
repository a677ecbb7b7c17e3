#pragma once

#include "ByteKit/ByteSource.h"
#include "SelvoKit/Image.h"

#include <optional>

namespace SelvoKit {

// Develops a camera RAW file with LibRaw (camera white balance, sRGB, 8 bits) with its long side at most
// `maxPixels` and its orientation applied. A half-size development serves whenever it still reaches the bound.
// Each thread keeps one LibRaw processor of its own. Absent for files LibRaw cannot develop, for sensors beyond
// the pixel limit, and when a read of the source fails.
std::optional<Image> decodeRAW(const ByteKit::ByteSource& source, int maxPixels);

} // namespace SelvoKit
