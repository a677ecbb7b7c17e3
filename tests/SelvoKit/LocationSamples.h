#pragma once

#include "ByteKit/ByteSource.h"
#include "ByteKit/Bytes.h"
#include "SelvoKit/LocationRemoval.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

// Photos given a location by exiftool, the patches of location removal applied to copies of them, and the
// peers' views of the result.
namespace LocationSamples {

using Bytes = ByteKit::Bytes;
using Path = std::filesystem::path;

// The tools the samples are made and checked with: exiftool, djpeg, heif-enc, heif-convert and cmp.
bool peersInstalled();

// exiftool arguments giving a photo a location, in its Exif GPS directory and as XMP exif:GPS* properties.
std::vector<std::string> exifLocation();
std::vector<std::string> xmpLocation();
// exiftool arguments for tags that must survive: camera, lens, date, title, keywords, rating.
std::vector<std::string> otherTags();
// Lists of arguments one after another.
std::vector<std::string> joined(std::initializer_list<std::vector<std::string>> parts);

// Writes the tags into the file with exiftool.
void tag(const Path& file, const std::vector<std::string>& arguments);

// A small JPEG picture (varied by `variant`) written to `file` and tagged with `arguments`.
Path taggedJPEG(const Path& file, const std::vector<std::string>& arguments, int variant = 0);

// The bytes with the patches written over them.
Bytes applied(Bytes bytes, const std::vector<SelvoKit::BytePatch>& patches);
// Patches as the interface promises them: each non-empty and inside the file, sorted, none overlapping.
bool wellFormed(const std::vector<SelvoKit::BytePatch>& patches, std::uint64_t fileSize);

// A damaged copy of the bytes: the byte at `at` replaced, or the bytes cut to `length`.
Bytes withByte(Bytes bytes, std::size_t at, std::uint8_t value);
Bytes cut(const Bytes& bytes, std::size_t length);

// The patches for an 8 GiB file that starts with the bytes, and how many bytes finding them read.
struct LargeFilePatches {
    std::optional<std::vector<SelvoKit::BytePatch>> patches;
    std::uint64_t bytesRead = 0;
};
LargeFilePatches patchesOfLargeFile(const Bytes& start);

// Copies the file and writes the patches over the copy's bytes.
Path patchedCopy(const Path& file, const std::vector<SelvoKit::BytePatch>& patches);

// What `exiftool -gps:all -XMP-exif:GPS*` prints for the file.
std::string locationAsExiftoolSees(const Path& file);

// exiftool's JSON of every tag (numbers unformatted) but the file system's, the location's and its
// version; warnings stay in.
nlohmann::json tagsBesideLocation(const Path& file);

// The pixels as the peer decoders give them: djpeg for JPEG, heif-convert (as YUV4MPEG) for HEIF.
Bytes decodedJPEG(const Path& file);
Bytes decodedHEIF(const Path& file);

// The offsets where two files differ, as `cmp -l` lists them (counted from 0 here).
std::vector<std::uint64_t> differences(const Path& a, const Path& b);
// Whether every offset lies inside one of the patches.
bool insidePatches(const std::vector<std::uint64_t>& offsets, const std::vector<SelvoKit::BytePatch>& patches);

// A multi-picture file as cameras write it: the first JPEG with an APP2 "MPF" index (in the given byte
// order) inserted after its Exif segment, listing both pictures, then the second JPEG appended.
Bytes multiPicture(const Bytes& first, const Bytes& second, bool littleEndian);

} // namespace LocationSamples
