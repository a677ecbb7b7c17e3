#pragma once

#include "ByteKit/Bytes.h"

#include <string>
#include <vector>

namespace JPEGSamples {

// A small colour picture (a gradient with a few shapes, varied by `variant`) encoded by cjpeg with the given
// options ("-progressive", "-restart", "1", ...).
ByteKit::Bytes encoded(const std::vector<std::string>& options, int width = 64, int height = 48, int variant = 0);

// A photo as a camera writes it: the picture encoded by cjpeg with `options`, without a JFIF segment, and an
// Exif segment naming the camera that holds a quarter-size thumbnail (a baseline JPEG of its own).
ByteKit::Bytes cameraPhoto(const std::vector<std::string>& options, int width, int height, int variant = 0);

// The picture decoded by djpeg as a binary PPM or PGM (also when djpeg warns about damaged data);
// empty when djpeg fails.
ByteKit::Bytes decodedByDjpeg(const ByteKit::Bytes& jpeg);

// djpeg's report of the markers it reads (`djpeg -verbose -verbose`), from its standard error.
std::string djpegTrace(const ByteKit::Bytes& jpeg);

// The picture with [from, to) of its data overwritten by stuffed 0xFF bytes: a run of one bits, which no
// Huffman code is.
ByteKit::Bytes withBadHuffmanCodes(ByteKit::Bytes jpeg, std::size_t from, std::size_t to);

// A progressive picture whose Huffman tables after its first scan are lost (their markers overwritten).
ByteKit::Bytes withTablesBetweenScansLost(ByteKit::Bytes jpeg);

// The first `n` bytes.
ByteKit::Bytes prefix(const ByteKit::Bytes& data, std::size_t n);

// A marker segment: 0xFF, the marker, the 16-bit length (the body's size plus 2) and the body.
ByteKit::Bytes segment(std::uint8_t marker, const ByteKit::Bytes& body);

// The offset of the first `marker` segment (0xFF then `marker`) at or after `from`.
std::size_t find(const ByteKit::Bytes& jpeg, std::uint8_t marker, std::size_t from = 2);

} // namespace JPEGSamples
