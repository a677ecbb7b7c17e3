#pragma once

#include <filesystem>
#include <string>
#include <unordered_set>

// The extension sets that decide what counts as a photo and whether a file is RAW or rendered.
namespace SelvoKit::ShotScanner {

using ExtensionSet = std::unordered_set<std::string>;

// Lower-case extensions without the dot, built once on first use.
const ExtensionSet& rawExtensions();      // 22 RAW formats
const ExtensionSet& renderedExtensions(); // jpg, jpeg, heic, heif, hif, png, tif, tiff
const ExtensionSet& allExtensions();      // the union of both

// The file's last extension without the dot, lower-cased, for looking it up in the sets above.
std::string extensionKey(const std::filesystem::path& file);

} // namespace SelvoKit::ShotScanner
