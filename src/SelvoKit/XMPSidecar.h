#pragma once

#include "SelvoKit/Rating.h"

#include <filesystem>
#include <optional>
#include <string_view>

namespace SelvoKit::XMPSidecar {

// The sidecar of a photo file: the same path with its last extension replaced by "xmp", so a RAW file and its
// rendered twin share one sidecar (IMG_1.CR3 and IMG_1.JPG → IMG_1.xmp; README → README.xmp).
std::filesystem::path url(const std::filesystem::path& file);

// The rating a sidecar carries, or nothing when the file is missing, unreadable, not UTF-8, larger than
// maxReadBytes, or holds none of xmp:Rating, xmp:Label and lumivex:Pick. Never throws, never writes.
std::optional<Rating> read(const std::filesystem::path& sidecar);

// The rating found in a sidecar's text (a text search for the three properties, not an XML parse).
std::optional<Rating> parse(std::string_view text);

// Sidecars are small text files; anything larger is not read.
inline constexpr std::uintmax_t maxReadBytes = 64 * 1024 * 1024;

} // namespace SelvoKit::XMPSidecar
