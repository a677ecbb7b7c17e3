#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>

namespace MediaKit::JPEGMarkers {

// The bytes after 0xFF that the JPEG tools look for: start and end of image, start of scan, Huffman and
// quantization tables, restart interval.
constexpr std::uint8_t soi = 0xD8, eoi = 0xD9, sos = 0xDA, dht = 0xC4, dqt = 0xDB, dri = 0xDD;

inline bool isRestart(std::uint8_t marker) { return marker >= 0xD0 && marker <= 0xD7; }
inline bool isApplication(std::uint8_t marker) { return marker >= 0xE0 && marker <= 0xEF; }
// Frame headers: 0xC0 to 0xCF but for Huffman tables, the JPEG extensions and arithmetic conditioning.
inline bool isFrame(std::uint8_t marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != dht && marker != 0xC8 && marker != 0xCC;
}
inline bool isProgressiveFrame(std::uint8_t marker) {
    return marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
}

// Segments that may stand between the scans of one picture: tables, arithmetic conditioning, scan headers,
// number of lines, restart interval, application data and comments.
inline bool mayStandBetweenScans(std::uint8_t marker) {
    return marker == dht || marker == 0xCC || marker == sos || marker == dqt || marker == 0xDC || marker == dri ||
           marker == 0xFE || isApplication(marker);
}

// The first 0xFF at or after `from` that has a byte after it.
inline std::optional<std::size_t> nextMarkerByte(std::span<const std::uint8_t> data, std::size_t from) {
    if (data.size() < 2 || from >= data.size() - 1) return std::nullopt;
    const void* found = std::memchr(data.data() + from, 0xFF, data.size() - 1 - from);
    if (!found) return std::nullopt;
    return static_cast<std::size_t>(static_cast<const std::uint8_t*>(found) - data.data());
}

} // namespace MediaKit::JPEGMarkers
