// Reads the input as a movie, then builds its index again, summarises and diagnoses it, frames its pictures and
// reads them with its decoder configuration.

#include "ByteKit/MemorySource.h"
#include "MediaKit/ClipInfo.h"
#include "MediaKit/MediaError.h"
#include "MediaKit/MovieParser.h"
#include "MediaKit/MovieWriter.h"
#include "MediaKit/NALUnits.h"
#include "MediaKit/ReferenceMatch.h"
#include "MediaKit/VideoRepair.h"

#include <algorithm>
#include <memory>

namespace {

// Builds the framing from the sample entry, then lets it learn from the samples before the matcher
// takes it, since the matcher is constructed from the format as it stands then. A track whose
// entry yields no format is skipped.
void framePictures(const MediaKit::Track& video, const ByteKit::ByteSource& source) {
    std::optional<MediaKit::NALFormat> format = MediaKit::NALFormat::fromSampleEntry(video.sampleEntry, video.codec);
    if (!format) return;
    format->learnHeaders(video.samples, source, 8);
    MediaKit::ReferenceMatch match(*format, MediaKit::DecoderConfiguration::fromSampleEntry(video.sampleEntry, video.codec));
    match.calibrate(video.samples, source);
    // Eight pictures at most, so a track listing many samples cannot stretch a run.
    for (std::size_t i = 0; i < std::min<std::size_t>(video.samples.size(), 8); ++i) {
        // A sample claiming 200,000 bytes is read only up to 65,536, so the checks below measure
        // against picture.size(), not the sample's size.
        const ByteKit::Bytes picture = source.read(video.samples[i].offset, std::min<std::uint32_t>(video.samples[i].size, 1 << 16));
        // Finding no frame is acceptable, but a frame that is found must end within the bytes
        // read.
        if (const auto frame = format->frame(picture, 0, picture.size()); frame && frame->offset + frame->size > picture.size())
            __builtin_trap();
        match.found(picture);
        match.between(picture, 0, picture.size(), picture.size());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto source = std::make_shared<ByteKit::MemorySource>(ByteKit::Bytes(data, data + size));
    (void)MediaKit::VideoRepair().diagnose(source); // never throws for bytes in memory
    // A MediaError from parsing, writing or framing is a normal refusal of bad input; any other
    // exception escapes and ends the run.
    try {
        const MediaKit::Movie movie = MediaKit::MovieParser::parse(MediaKit::BoxReader(source));
        (void)MediaKit::ClipInfo::of(movie);
        (void)movie.seconds();
        (void)MediaKit::MovieWriter::moov(movie);
        if (const MediaKit::Track* video = movie.videoTrack()) framePictures(*video, *source);
    } catch (const MediaKit::MediaError&) {
    }
    return 0;
}
