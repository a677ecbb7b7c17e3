/*
 * Diagnoses a clip by its index and writes a repaired copy. repair() acts on the result of
 * diagnose(): a lost index goes to rebuild() and needs the reference clip, while a clip with a
 * usable index goes to trim(), even when it is healthy. trim() first removes samples outside the
 * file, then tracks left with nothing to write, and then cuts the other tracks to the video's
 * length. That order matters, because the length must come from the video that is kept.
 */
#include "MediaKit/VideoRepair.h"

#include "MediaKit/BoxReader.h"
#include "MediaKit/MediaError.h"
#include "MediaKit/MovieParser.h"
#include "MediaKit/MovieWriter.h"
#include "MediaKit/PCMAudio.h"

#include <algorithm>

namespace MediaKit {
namespace {

// A sample that ends exactly at the end of the file is inside: offset 900 and size 100 fit a file
// of 1000 bytes.
bool endsInside(const Sample& sample, std::uint64_t size) { return sample.offset + sample.size <= size; }

// Drops the samples that start at or after `end` and shortens the last one to end there, when its duration can
// change.
void cutAt(Track& track, std::uint64_t end) {
    // With durations of 1000 and an end of 2500, the third sample shrinks to 500 and the fourth is
    // dropped. With fixed durations the third stays whole, and the track runs 500 past the end.
    const bool fixed = hasFixedSampleDurations(track);
    std::uint64_t start = 0;
    for (std::size_t i = 0; i < track.samples.size(); ++i) {
        Sample& sample = track.samples[i];
        if (start >= end) {
            track.samples.resize(i);
            return;
        }
        // `start` is below `end` here, and the difference is smaller than the duration, so it fits
        // 32 bits.
        if (!fixed && sample.duration > end - start) sample.duration = static_cast<std::uint32_t>(end - start);
        start += sample.duration;
    }
}

// Removes the tracks that cannot or need not be written, noting their IDs.
template <typename Condition>
void leaveOut(Movie& movie, std::vector<std::uint32_t>& leftOut, Condition condition) {
    // The condition runs once for each track, so an ID is noted once. Removal moves later tracks,
    // so pointers into movie.tracks must be fetched again afterwards.
    std::erase_if(movie.tracks, [&](const Track& track) {
        if (!condition(track)) return false;
        leftOut.push_back(track.trackID);
        return true;
    });
}

// An mvex box announces movie fragments, whose samples are described outside moov. diagnose()
// treats such a clip like one without an index.
bool isFragmented(const Box& moov, const BoxReader& reader) {
    const std::vector<Box> children = reader.children(moov);
    return std::any_of(children.begin(), children.end(), [](const Box& b) { return b.type == FourCC("mvex"); });
}

} // namespace

VideoRepair::Diagnosis VideoRepair::diagnose(const std::shared_ptr<const ByteKit::ByteSource>& clip) const {
    const BoxReader reader(clip);
    FileLayout layout;
    try {
        layout = MovieParser::layout(reader);
    } catch (const MediaError&) {
        return Diagnosis::notAMovie();
    }
    if (!layout.moov || isFragmented(*layout.moov, reader)) return Diagnosis::missingIndex();
    Movie movie;
    try {
        movie = MovieParser::parseMoov(*layout.moov, reader, {});
    } catch (const MediaError&) {
        return Diagnosis::missingIndex();
    }
    const Track* video = movie.videoTrack();
    if (!video || video->samples.empty()) return Diagnosis::missingIndex();
    // Samples of all tracks are counted, so a clip with complete video but cut sound is truncated
    // too.
    std::size_t missing = 0;
    for (const Track& track : movie.tracks)
        missing += static_cast<std::size_t>(std::count_if(track.samples.begin(), track.samples.end(),
                                                          [&](const Sample& s) { return !endsInside(s, clip->size()); }));
    if (missing == 0) return Diagnosis::healthy();
    // Clamped before the cast, so that a huge count cannot turn negative.
    return Diagnosis::truncated(static_cast<int>(std::min<std::size_t>(missing, INT32_MAX)));
}

VideoRepair::Result VideoRepair::repair(const std::shared_ptr<const ByteKit::ByteSource>& clip,
                                        const std::shared_ptr<const ByteKit::ByteSource>& reference,
                                        const std::filesystem::path& file, const Progress& progress) const {
    switch (diagnose(clip).kind) {
    case Diagnosis::Kind::notAMovie:
        throw MediaError::notAMovie();
    case Diagnosis::Kind::missingIndex:
        // A null reference is accepted until this point, as trimming does not use one.
        if (!reference)
            throw MediaError::unsupported("This clip's index is missing. Add a good clip recorded on the same camera "
                                          "with the same settings, and Mendra will rebuild it.");
        return rebuild(clip, reference, file, progress);
    case Diagnosis::Kind::healthy:
    case Diagnosis::Kind::truncated:
        break;
    }
    return trim(clip, file, progress);
}

VideoRepair::Result VideoRepair::trim(const std::shared_ptr<const ByteKit::ByteSource>& clip,
                                      const std::filesystem::path& file, const Progress& progress) const {
    Movie movie = MovieParser::parse(BoxReader(clip));
    const std::uint64_t size = clip->size();
    for (Track& track : movie.tracks)
        std::erase_if(track.samples, [&](const Sample& s) { return !endsInside(s, size); });
    Result result;
    // Done before the video track is chosen, so that a track without usable samples is gone by
    // then.
    leaveOut(movie, result.tracksLeftOut, [](const Track& t) { return t.samples.empty() || t.sampleEntry.empty(); });
    const Track* video = movie.videoTrack();
    if (!video) throw MediaError::noVideo();

    // Every other track lasts no longer than the video that is kept.
    const std::uint64_t videoDuration = video->duration();
    const std::uint32_t videoTimescale = video->timescale;
    // Durations are compared in each track's own timescale: 90000 units at 30000 per second are 3
    // seconds, or 144000 at 48000. A zero timescale allows no conversion, and such a track keeps
    // its length.
    for (Track& track : movie.tracks)
        if (&track != video && videoTimescale != 0 && track.timescale != 0)
            cutAt(track, rescaled(videoDuration, videoTimescale, track.timescale));
    leaveOut(movie, result.tracksLeftOut, [](const Track& t) { return t.samples.empty(); });

    MovieWriter::write(movie, clip, movie.mediaRange(), file, progress);

    // The video track is looked up again because leaveOut may have moved it.
    result.videoFrames = static_cast<int>(movie.videoTrack()->samples.size());
    const Track* audio = movie.audioTrack();
    result.audioPackets = audio ? static_cast<int>(audio->samples.size()) : 0;
    result.seconds = movie.seconds();
    return result;
}

} // namespace MediaKit
