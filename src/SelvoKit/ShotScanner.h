#pragma once

#include "SelvoKit/PhotoExtensions.h"
#include "SelvoKit/PhotoProperties.h"
#include "SelvoKit/Shot.h"

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace SelvoKit::ShotScanner {

// What a walk of a folder found.
struct Listing {
    std::vector<Shot> shots;
    std::size_t unreadableNames = 0; // photo files passed over because their path is not UTF-8
};

// The photos of a folder and its subfolders as shots (ids and files only), in file-browser order of their
// ids. Hidden items, symbolic links to folders, folders named "Rejected", ".Trashes", ".Spotlight-V100" or
// ".fseventsd", files of other extensions and paths that are not UTF-8 are passed over; so are folders that
// cannot be read. Files pair when their paths without extension match ignoring letter case (IMG_1.CR3 and
// img_1.JPG), unless two of those files differ in nothing but letter case (IMG_1.JPG and img_1.jpg): then
// each spelling is a shot of its own. No shots when nothing is found or the folder cannot be read.
Listing listing(const std::filesystem::path& folder);
// The shots of `listing(folder)`.
std::vector<Shot> list(const std::filesystem::path& folder);

// The shot with `byteSize` recomputed and its capture date, camera, lens, pixel size, orientation and
// exposure filled where still unset: from the RAW file first, then from the rendered twin while the date,
// the camera or an exposure value is missing (each exposure value comes from the first file that records it).
// Reads headers only, never pixels; never fails.
Shot readDetails(Shot shot);

// The capture time from DateTimeOriginal ("yyyy:MM:dd HH:mm:ss"), in the zone of OffsetTimeOriginal or else
// the system's, plus SubsecTimeOriginal when it is all ASCII digits.
std::optional<std::chrono::system_clock::time_point> date(const PropertyDictionary& exif);

// "1/250 s · f/2.8 · ISO 400 · 85 mm", of the pieces present (a sensitivity or focal length of 0 is none);
// nothing when none is.
std::optional<std::string> exposure(const PropertyDictionary& exif);

// The offset from UTC of an EXIF offset text ("+09:00", "-03:30"); nothing for any other form.
std::optional<std::chrono::seconds> utcOffset(std::string_view iso8601Offset);

} // namespace SelvoKit::ShotScanner
