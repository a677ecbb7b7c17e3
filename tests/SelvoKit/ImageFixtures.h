#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

// Small pictures made on the spot, for the readers' tests: real encoders where the system has one,
// hand-built containers where it has none.
namespace ImageFixtures {

using Bytes = std::vector<std::uint8_t>;

// An ISO base media box: size, type and the parts of its payload one after another.
Bytes box(const std::string& type, std::initializer_list<Bytes> parts);
Bytes fullBoxHeader(std::uint8_t version = 0); // version, then flags of 0
// Big-endian 32-bit values followed by 16-bit ones.
Bytes words(std::initializer_list<std::uint32_t> values, std::initializer_list<std::uint16_t> shorts = {});
Bytes text(const std::string& value);

Bytes jpeg(int width, int height);                 // a grey gradient, through TurboJPEG
Bytes pngHeader(std::uint32_t width, std::uint32_t height); // signature and IHDR chunk only
Bytes heif(std::uint32_t width, std::uint32_t height);      // one HEVC item with its ispe box, no picture data

// A file laid out as Canon's CR3: its movie box holds Canon's box with CMT1 (a TIFF structure of IFD0's
// tags), CMT2 (one of the Exif directory's tags) and a thumbnail, followed by a preview box and the picture data.
Bytes cr3Like(const Bytes& cmt1, const Bytes& cmt2, std::size_t thumbnailBytes, std::size_t pictureBytes);

// A Fuji RAF file of a SuperCCD sensor (its frame `width` × `height` as the camera's directory gives it, a
// 16-bit mosaic of that size) around a JPEG picture whose first segment is its Exif segment.
Bytes superCCDRAF(const Bytes& jpeg, std::uint16_t width, std::uint16_t height);

// Writes tags with exiftool: each command is a file followed by its tag assignments; one run for all.
void writeTags(const std::vector<std::vector<std::string>>& commands);
void writeTIFF(const std::filesystem::path& file, int width, int height); // 8-bit grey, through libtiff
void writeDNG(const std::filesystem::path& file, int width, int height);  // 16-bit Bayer mosaic, through libtiff

} // namespace ImageFixtures
