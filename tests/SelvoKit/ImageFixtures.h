#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

// Small pictures made on the spot, for the readers' tests: real encoders where the system has one,
// hand-built containers where it has none.
namespace ImageFixtures {

using Bytes = std::vector<std::uint8_t>;

Bytes jpeg(int width, int height);                 // a grey gradient, through TurboJPEG
Bytes pngHeader(std::uint32_t width, std::uint32_t height); // signature and IHDR chunk only
Bytes heif(std::uint32_t width, std::uint32_t height);      // one HEVC item with its ispe box, no picture data

void writeFile(const std::filesystem::path& file, const Bytes& bytes);
void writeTIFF(const std::filesystem::path& file, int width, int height); // 8-bit grey, through libtiff
void writeDNG(const std::filesystem::path& file, int width, int height);  // 16-bit Bayer mosaic, through libtiff

} // namespace ImageFixtures
