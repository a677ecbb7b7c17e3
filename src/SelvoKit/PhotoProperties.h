#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

namespace SelvoKit {

// One metadata value as a photo file holds it: text, a whole number, a real number or a list of whole numbers.
using PropertyValue = std::variant<std::string, std::int64_t, double, std::vector<std::int64_t>>;

// Metadata values by their EXIF tag names ("DateTimeOriginal", "FNumber", "Model", …).
using PropertyDictionary = std::unordered_map<std::string, PropertyValue>;

// The metadata of a photo file's primary image, sorted as the EXIF standard sorts it.
struct PhotoProperties {
    PropertyDictionary exif;    // DateTimeOriginal, OffsetTimeOriginal, SubsecTimeOriginal, ExposureTime,
                                // FNumber, ISOSpeedRatings, FocalLength, LensModel
    PropertyDictionary tiff;    // Make, Model
    PropertyDictionary exifAux; // LensModel, from the maker's own notes
    std::optional<std::int64_t> orientation;
};

} // namespace SelvoKit
