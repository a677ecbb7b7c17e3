#pragma once

#include "ByteKit/ByteSource.h"
#include "MediaKit/DecoderConfiguration.h"
#include "MediaKit/Movie.h"
#include "MediaKit/NALUnits.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace MediaKit {

// Whether a damaged recording was made the way the reference clip was: the pictures found in it read with the
// reference's decoder configuration, and no pictures whose unit headers the reference never uses lie between
// them.
class ReferenceMatch {
public:
    ReferenceMatch(const NALFormat& format, std::optional<DecoderConfiguration> configuration);

    // Reads the reference's own first pictures; found pictures are read with the configuration only when the
    // reference's own read with it (a stream using what the reading does not follow is not judged by it).
    void calibrate(const std::vector<Sample>& samples, const ByteKit::ByteSource& reference);

    // A picture found in the recording.
    void found(std::span<const std::uint8_t> picture);

    // The bytes from `from` to `to` of the data, which lie between found pictures: pictures among them, which
    // the reference's unit headers kept from being found, count against the match.
    void between(std::span<const std::uint8_t> data, std::size_t from, std::size_t to, std::size_t maxFrameSize);

    // Whether the data holds a run of pictures close after each other, whatever their unit headers: in the
    // reference's framing, or in the other codec's with four-byte lengths (another camera's recording).
    bool holdsPictures(std::span<const std::uint8_t> data, std::size_t maxFrameSize) const;

    bool mismatch() const;

private:
    bool readsWithConfiguration(std::span<const std::uint8_t> picture) const;
    static std::optional<NALFormat::Frame> pictureAt(const NALFormat& framing, std::span<const std::uint8_t> data,
                                                     std::size_t at, std::size_t maxFrameSize);

    NALFormat units; // the reference's framing, any unit header
    std::optional<DecoderConfiguration> configuration;
    std::size_t pictures = 0;
    std::size_t agreeing = 0;
    std::size_t foreign = 0;
};

} // namespace MediaKit
