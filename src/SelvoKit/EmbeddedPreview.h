#pragma once

#include "ByteKit/ByteSource.h"
#include "SelvoKit/Image.h"

#include <optional>

namespace SelvoKit::EmbeddedPreview {

// Decodes the JPEG picture stored inside a RAW file that best serves a bound: of the complete pictures, the
// smallest whose long side reaches `maxPixels`, then the others largest first, until one decodes. The first
// 12 MiB are searched first; the whole file (up to the whole-read limit) when they hold no picture large
// enough or none of them decodes. The search reads a window of 12 MiB at a time, and only the picture being
// tried is read whole, so a file without previews is never held in memory. The picture's own Orientation tag
// is not applied. Absent when no picture decodes; throws when the source cannot be read.
std::optional<Image> decode(const ByteKit::ByteSource& source, int maxPixels);

} // namespace SelvoKit::EmbeddedPreview
