#pragma once

#include "ByteKit/Bytes.h"
#include "MediaKit/FourCC.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace MediaKit {

// One media sample: a byte range in its source file plus its timing.
struct Sample {
    std::uint64_t offset = 0;          // absolute offset of the first byte in the source file
    std::uint32_t size = 0;            // bytes
    std::uint32_t duration = 0;        // in the track's timescale
    std::int32_t compositionOffset = 0; // presentation minus decoding time, in the track's timescale
    bool isSync = true;                // decodes without earlier samples

    bool operator==(const Sample&) const = default;
};

// How a track is presented, as its track header stores it: carried from the file read to the file written
// so that a rotated phone clip stays rotated.
struct TrackPresentation {
    static constexpr std::array<std::int32_t, 9> unityMatrix{0x10000, 0, 0, 0, 0x10000, 0, 0, 0, 0x40000000};

    std::uint32_t flags = 3; // enabled, in movie
    std::int16_t layer = 0;
    std::int16_t alternateGroup = 0;
    std::uint16_t volume = 0; // 8.8 fixed point
    std::array<std::int32_t, 9> matrix = unityMatrix;

    bool operator==(const TrackPresentation&) const = default;
};

struct Track {
    enum class Kind { video, audio, other };

    std::uint32_t trackID = 0;
    Kind kind = Kind::other;
    std::uint32_t timescale = 0;
    ByteKit::Bytes sampleEntry{}; // the whole first sample description entry, header included; may be empty
    FourCC codec{"????"};
    double width = 0;
    double height = 0;
    std::uint16_t language = 0x55C4; // packed ISO 639-2/T, "und"
    std::vector<Sample> samples{};   // decoding order
    FourCC handler{"????"};
    std::int64_t mediaStart = 0;     // media time where presentation starts, track timescale
    std::uint64_t startDelay = 0;    // empty edits before it, movie timescale
    std::optional<ByteKit::Bytes> mediaHeader{}; // the whole vmhd/smhd/nmhd/gmhd/hmhd/sthd box
    std::optional<TrackPresentation> presentation{}; // none: the usual presentation for the kind

    // The sum of all sample durations.
    std::uint64_t duration() const;
    // The most frequent sample duration; 1 without samples.
    std::uint32_t typicalDuration() const;
};

// A time of one timescale in another, to the nearest unit; 0 when `from` is 0.
std::uint64_t rescaled(std::uint64_t time, std::uint32_t from, std::uint32_t to);

std::string_view toRaw(Track::Kind kind);
template <class Enumeration>
std::optional<Enumeration> fromRaw(std::string_view raw);
template <>
std::optional<Track::Kind> fromRaw<Track::Kind>(std::string_view raw);

// A half-open range of byte offsets.
struct ByteRange {
    std::uint64_t lowerBound = 0;
    std::uint64_t upperBound = 0;

    std::uint64_t length() const { return upperBound > lowerBound ? upperBound - lowerBound : 0; }
    bool operator==(const ByteRange&) const = default;
};

// A movie's index: no media bytes, only where they lie and how long they last.
struct Movie {
    std::uint32_t timescale = 0;
    std::vector<Track> tracks{};
    ByteKit::Bytes fileType{}; // the whole ftyp box; may be empty
    std::uint64_t creationTime = 0;
    std::optional<ByteKit::Bytes> userData{}; // the whole udta box

    const Track* videoTrack() const;
    const Track* audioTrack() const;
    // The longest track, each measured in its own timescale.
    double seconds() const;
    // From the first byte of the lowest sample to the end of the highest; empty without samples.
    ByteRange mediaRange() const;
};

} // namespace MediaKit
