#pragma once

#include "ByteKit/ByteSource.h"
#include "SelvoKit/Image.h"

#include <filesystem>
#include <optional>

namespace SelvoKit::ImageFile {

// One photo file decoded with its long side at most `maxPixels` and its own orientation applied, by the
// decoder its content calls for. Absent for files that cannot be read or decoded, and for pictures beyond the
// pixel limit. Never throws.
std::optional<Image> decode(const std::filesystem::path& file, int maxPixels);

// A copy of `image` turned upright for an EXIF orientation (see `uprightCopy`), made within the decode budget;
// absent when the budget cannot hold the copy.
std::optional<Image> uprightWithinBudget(const Image& image, int orientation);

// The EXIF orientation that a file's metadata records; 1 when it records none, or one outside 1 to 8.
int orientation(const ByteKit::ByteSource& source);

} // namespace SelvoKit::ImageFile
