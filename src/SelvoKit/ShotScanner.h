#pragma once

#include "SelvoKit/Shot.h"

#include <filesystem>
#include <string>
#include <unordered_set>
#include <vector>

namespace SelvoKit::ShotScanner {

using ExtensionSet = std::unordered_set<std::string>;

// Lower-case extensions without the dot, built once on first use.
const ExtensionSet& rawExtensions();      // 22 RAW formats
const ExtensionSet& renderedExtensions(); // jpg, jpeg, heic, heif, hif, png, tif, tiff
const ExtensionSet& allExtensions();      // the union of both

// The photos of a folder and its subfolders as shots (ids and files only), in file-browser order of their
// ids. Hidden items, symbolic links to folders, folders named "Rejected", ".Trashes", ".Spotlight-V100" or
// ".fseventsd", files of other extensions and names that are not UTF-8 are passed over; so are folders that
// cannot be read. Files pair when their paths without extension match ignoring letter case (IMG_1.CR3 and
// img_1.JPG), unless two of those files differ in nothing but letter case (IMG_1.JPG and img_1.jpg): then
// each spelling is a shot of its own. Empty when nothing is found or the folder cannot be read.
std::vector<Shot> list(const std::filesystem::path& folder);

} // namespace SelvoKit::ShotScanner
