#pragma once

#include <string>
#include <unordered_set>

namespace SelvoKit::ShotScanner {

using ExtensionSet = std::unordered_set<std::string>;

// Lower-case extensions without the dot, built once on first use.
const ExtensionSet& rawExtensions();      // 22 RAW formats
const ExtensionSet& renderedExtensions(); // jpg, jpeg, heic, heif, hif, png, tif, tiff
const ExtensionSet& allExtensions();      // the union of both

} // namespace SelvoKit::ShotScanner
