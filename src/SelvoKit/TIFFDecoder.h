#pragma once

#include "ByteKit/ByteSource.h"
#include "SelvoKit/Image.h"

#include <optional>

namespace SelvoKit {

// Decodes the first picture of a TIFF file with its long side at most `maxPixels`, rows in stored order (the
// Orientation tag is not applied), a band of whole strips or tiles at a time into the scaling, so a preview
// holds no more of the picture than a band. Absent for what libtiff cannot decode and for pictures beyond the
// pixel limit or the decode budget.
std::optional<Image> decodeTIFF(const ByteKit::ByteSource& source, int maxPixels);

} // namespace SelvoKit
