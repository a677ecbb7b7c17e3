#pragma once

#include "ByteKit/ByteSource.h"
#include "MediaKit/FourCC.h"
#include "MediaKit/Movie.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <unordered_set>
#include <vector>

namespace MediaKit {

// The length-prefixed NAL-unit framing of one H.264 or HEVC track: tests byte ranges unit by unit and groups
// units into pictures.
class NALFormat {
public:
    enum class Codec { h264, hevc };

    // One picture found in the data: where its first length prefix lies and how many bytes it spans.
    struct Frame {
        std::size_t offset = 0;
        std::size_t size = 0;
        bool isKeyframe = false;

        bool operator==(const Frame&) const = default;
    };

    struct Unit {
        int type = 0;
        bool isVCL = false;
        bool isFirstSlice = false;
        bool startsAccessUnit = false; // parameter sets, delimiter, SEI
        bool isKeyframe = false;       // a slice of an IDR (H.264) or IRAP (HEVC) picture
        std::size_t size = 0;          // including the length prefix
        std::uint16_t header = 0;      // H.264 one byte; HEVC two, the first one high
        std::uint32_t sliceStart = 0;  // a slice's header with the leading bits of its slice header
    };

    NALFormat(Codec codec, int lengthSize) : codec_(codec), lengthSize_(lengthSize) {}

    // The framing of an avc1/avc3 or hvc1/hev1 sample entry, read from its configuration record.
    static std::optional<NALFormat> fromSampleEntry(std::span<const std::uint8_t> sampleEntry, FourCC codec);

    Codec codec() const { return codec_; }
    int lengthSize() const { return lengthSize_; }

    // The header values a reference stream uses; when present, a picture holds only units with one of them.
    std::optional<std::unordered_set<std::uint16_t>> knownHeaders;
    // How the first slices of the reference's pictures begin (their `sliceStart`); when present, a picture
    // begins only with one of these.
    std::optional<std::unordered_set<std::uint32_t>> knownSliceStarts;
    // The most slices a picture of the reference stream has; when present, a picture ends before one more.
    std::optional<int> mostSlices;

    // The unit whose length prefix is at `at`, when it is plausible, at most `maxSize` bytes and wholly inside.
    std::optional<Unit> unit(std::span<const std::uint8_t> data, std::size_t at, std::size_t maxSize,
                             bool checkKnown) const;

    // The picture that starts at `at`: units up to the first slice, which must begin a picture, and on until
    // the next picture or access unit begins or no valid unit follows; nothing when longer than maxFrameSize.
    std::optional<Frame> frame(std::span<const std::uint8_t> data, std::size_t at, std::size_t maxFrameSize) const;

    // Replaces the known headers, slice starts and most slices with those found in the first `limit` samples.
    // Read errors pass out and leave them as they were.
    void learnHeaders(const std::vector<Sample>& samples, const ByteKit::ByteSource& source, std::size_t limit);

    bool operator==(const NALFormat&) const = default;

private:
    std::optional<Unit> h264Unit(std::span<const std::uint8_t> data, std::size_t start, Unit unit) const;
    std::optional<Unit> hevcUnit(std::span<const std::uint8_t> data, std::size_t start, Unit unit) const;

    Codec codec_;
    int lengthSize_;
};

} // namespace MediaKit
