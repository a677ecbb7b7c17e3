#pragma once

#include "ByteKit/Bytes.h"
#include "SelvoKit/Image.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// Generated pictures for the decoding tests.
namespace Pictures {

using Colour = std::array<int, 4>; // r, g, b, a

inline constexpr Colour red{255, 0, 0, 255};
inline constexpr Colour green{0, 255, 0, 255};
inline constexpr Colour blue{0, 0, 255, 255};
inline constexpr Colour white{255, 255, 255, 255};

// Four quadrants: red at the top left, green at the top right, blue at the bottom left, white at the bottom right.
SelvoKit::Image quadrants(int width, int height);

// The colour at a point given in fractions of the width and height.
Colour colourAt(const SelvoKit::Image& image, double x, double y);
// True when every channel is within `tolerance`.
bool near(const Colour& a, const Colour& b, int tolerance = 24);

// A picture of one colour.
SelvoKit::Image filled(int width, int height, const Colour& colour);

ByteKit::Bytes jpeg(const SelvoKit::Image& image, int quality = 92);

// One segment of a JPEG stream's header: where its 0xFF stands, its marker and its whole size.
struct Segment {
    std::size_t offset = 0;
    std::uint8_t marker = 0;
    std::size_t size = 0;

    std::size_t end() const { return offset + size; }
};
// The segments from the start of image up to the first start of scan, as far as they can be walked.
std::vector<Segment> headerSegments(const ByteKit::Bytes& jpeg);
// The frame header of a JPEG stream rewritten to claim another picture size.
ByteKit::Bytes withFrameSize(ByteKit::Bytes jpeg, int width, int height);
// A JPEG stream with an EXIF segment after its start of image holding `thumbnail`, as cameras store theirs.
ByteKit::Bytes withExifThumbnail(const ByteKit::Bytes& jpeg, const ByteKit::Bytes& thumbnail);
// A JPEG stream with `count` zero bytes before its first segment of `marker`, as some cameras pad their
// headers (libjpeg warns of "extraneous bytes before marker" and reads on).
ByteKit::Bytes withStrayBytesBefore(ByteKit::Bytes jpeg, std::uint8_t marker, std::size_t count);

ByteKit::Bytes png(const SelvoKit::Image& image); // straight alpha, as PNG stores it
void writeTIFF(const std::filesystem::path& file, const SelvoKit::Image& image);

// Bytes laid out like a RAW file: a TIFF header whose first directory records an EXIF orientation, then
// sensor-like samples, with the given JPEG streams at the given offsets (each past the previous one's end).
struct Embedded {
    std::size_t offset;
    ByteKit::Bytes jpeg;
};
ByteKit::Bytes rawLike(const std::vector<Embedded>& pictures, std::size_t totalSize, int orientation = 1);

// Writes an EXIF orientation into a photo file with exiftool; false when exiftool is not installed.
bool setOrientation(const std::filesystem::path& file, int orientation);

std::string text(const ByteKit::Bytes& bytes);

} // namespace Pictures
