#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

// Finds the finished JPEG pictures (previews and thumbnails) that cameras store inside their RAW files, by
// scanning the bytes for JPEG streams and walking their marker segments; no knowledge of any RAW container
// format is needed. Pure functions, safe on any thread.
namespace MediaKit::RAWPreview {

using ExtensionSet = std::unordered_set<std::string>;

// The 21 lower-case RAW extensions served, without the dot; built once on first use.
const ExtensionSet& extensions();

// Half-open range of byte offsets from the first byte of the searched data.
struct ByteRange {
    std::int64_t lowerBound = 0;
    std::int64_t upperBound = 0;

    std::int64_t count() const { return upperBound - lowerBound; }
    bool operator==(const ByteRange&) const = default;
};

// One JPEG stream found in the data.
struct Candidate {
    ByteRange range;         // from its start-of-image marker to right after its end-of-image marker, or to the cut
    int width = 0;           // from its frame header; at least 1
    int height = 0;
    bool incomplete = false; // no end-of-image marker: cut off by a foreign marker or by the end of the data

    std::int64_t area() const { return std::int64_t{width} * height; }
    bool operator==(const Candidate&) const = default;
};

// Every embedded JPEG picture, largest pixel area first (equal areas in file order). Empty when none is found.
std::vector<Candidate> candidates(std::span<const std::uint8_t> data);

// The same pictures in the order of their start offsets.
std::vector<Candidate> embeddedJPEGs(std::span<const std::uint8_t> data);

} // namespace MediaKit::RAWPreview
