#include "MediaKit/ReferenceMatch.h"

#include <algorithm>

namespace MediaKit {
namespace {

// How many of the reference's first pictures show whether its configuration can be read.
constexpr std::size_t picturesToCalibrate = 60;
constexpr std::size_t largestCalibrationPicture = 16 << 20;
// Pictures, each close after the one before, that are taken as video rather than chance.
constexpr int picturesInARun = 10;
constexpr std::size_t mostBytesBetweenInARun = 16 << 10;
// How far into the bytes between found pictures others are looked for.
constexpr std::size_t mostBytesBetween = 256 << 10;

} // namespace

ReferenceMatch::ReferenceMatch(const NALFormat& format, std::optional<DecoderConfiguration> configuration)
    : units(format.codec(), format.lengthSize()), configuration(std::move(configuration)) {}

bool ReferenceMatch::readsWithConfiguration(std::span<const std::uint8_t> picture) const {
    const auto prefix = static_cast<std::size_t>(units.lengthSize());
    for (std::size_t at = 0; at < picture.size();) {
        const std::optional<NALFormat::Unit> unit = units.unit(picture, at, picture.size(), false);
        if (!unit) break;
        if (!configuration->agrees(picture.subspan(at + prefix, unit->size - prefix))) return false;
        at += unit->size;
    }
    return true;
}

void ReferenceMatch::calibrate(const std::vector<Sample>& samples, const ByteKit::ByteSource& reference) {
    if (!configuration) return;
    const std::size_t count = std::min(samples.size(), picturesToCalibrate);
    std::size_t read = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const ByteKit::Bytes picture = reference.read(samples[i].offset, std::min<std::size_t>(samples[i].size, largestCalibrationPicture));
        read += readsWithConfiguration(picture);
    }
    if (count == 0 || read * 10 < count * 9) configuration.reset();
}

void ReferenceMatch::found(std::span<const std::uint8_t> picture) {
    ++pictures;
    if (configuration && readsWithConfiguration(picture)) ++agreeing;
}

std::optional<NALFormat::Frame> ReferenceMatch::pictureAt(const NALFormat& framing, std::span<const std::uint8_t> data,
                                                          std::size_t at, std::size_t maxFrameSize) {
    if (framing.lengthSize() == 4 && data[at] != 0) return std::nullopt; // a length below 2^24
    return framing.frame(data, at, std::min(data.size() - at, maxFrameSize));
}

void ReferenceMatch::between(std::span<const std::uint8_t> data, std::size_t from, std::size_t to,
                             std::size_t maxFrameSize) {
    // Sound interleaved with the pictures may come first; pictures lie within the first bytes.
    const std::span<const std::uint8_t> gap = data.first(std::min(to, from + mostBytesBetween));
    for (std::size_t at = from; at < gap.size();) {
        const std::optional<NALFormat::Frame> frame = pictureAt(units, gap, at, maxFrameSize);
        at += frame ? frame->size : 1;
        foreign += frame.has_value();
    }
}

bool ReferenceMatch::holdsPictures(std::span<const std::uint8_t> data, std::size_t maxFrameSize) const {
    const NALFormat otherCodec(units.codec() == NALFormat::Codec::h264 ? NALFormat::Codec::hevc : NALFormat::Codec::h264, 4);
    for (const NALFormat& framing : {units, otherCodec})
        for (std::size_t start = 0; start < data.size(); ++start) {
            std::optional<NALFormat::Frame> frame = pictureAt(framing, data, start, maxFrameSize);
            // A run of pictures, each soon after the one before, as a recording interleaves them with sound.
            for (int run = 1; frame; ++run) {
                if (run == picturesInARun) return true;
                const std::size_t end = frame->offset + frame->size;
                frame.reset();
                for (std::size_t at = end; at < std::min(data.size(), end + mostBytesBetweenInARun) && !frame; ++at)
                    frame = pictureAt(framing, data, at, maxFrameSize);
            }
        }
    return false;
}

bool ReferenceMatch::mismatch() const {
    if (configuration && pictures > 0 && agreeing * 2 < pictures) return true;
    return foreign >= 2 && foreign * 10 > pictures + foreign;
}

} // namespace MediaKit
