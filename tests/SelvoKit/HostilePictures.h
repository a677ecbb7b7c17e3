#pragma once

#include "ByteKit/Bytes.h"

#include <cstdint>

// Small files that claim huge pictures, as a hostile or broken folder holds them: each decodes (to black,
// or as far as its data goes) only by touching every pixel of the size it claims.
namespace HostilePictures {

// An 8-bit RGB PNG of black rows at the strongest compression (15,800² takes about 730 KB).
ByteKit::Bytes blackPNG(std::uint32_t width, std::uint32_t height);

// A deflate-compressed 8-bit RGB TIFF whose strips of `rowsPerStrip` black rows all point at one stored
// strip (15,800² takes a few kilobytes).
ByteKit::Bytes sharedStripTIFF(std::uint32_t width, std::uint32_t height, std::uint32_t rowsPerStrip);

// A progressive JPEG of a small noisy picture whose frame header claims `width` × `height`.
ByteKit::Bytes progressiveJPEGClaiming(int width, int height);

} // namespace HostilePictures
