/*
 * Checks the values that movies and tracks derive from their samples: first track of a kind,
 * length, typical duration and byte range. Everything is built in memory, so no clip or parser
 * takes part. The edge cases matter most here: no tracks, no samples, a timescale of zero and
 * samples out of file order.
 */
#include "MediaKit/Movie.h"

#include <gtest/gtest.h>

using namespace MediaKit;

namespace {

// Samples lie back to back, 10 bytes each, so durations {7, 9} give offsets 0 and 10.
Track track(Track::Kind kind, std::uint32_t timescale, std::vector<std::uint32_t> durations, std::uint32_t id = 1) {
    Track result{.trackID = id, .kind = kind, .timescale = timescale};
    std::uint64_t offset = 0;
    for (const std::uint32_t duration : durations) {
        result.samples.push_back({.offset = offset, .size = 10, .duration = duration});
        offset += 10;
    }
    return result;
}

} // namespace

TEST(Movie, VideoAndAudioTracksAreTheFirstOfTheirKind) {
    EXPECT_EQ(Movie{}.videoTrack(), nullptr);
    EXPECT_EQ(Movie{}.audioTrack(), nullptr);
    EXPECT_EQ(Movie{}.seconds(), 0);

    Movie movie{.timescale = 600};
    // The ids tell the two video tracks apart: 2 must win over 3, although an audio track comes
    // before both.
    movie.tracks = {track(Track::Kind::audio, 48000, {}, 1), track(Track::Kind::video, 600, {}, 2),
                    track(Track::Kind::video, 600, {}, 3), track(Track::Kind::other, 600, {}, 4)};
    EXPECT_EQ(movie.videoTrack()->trackID, 2u);
    EXPECT_EQ(movie.audioTrack()->trackID, 1u);
}

TEST(Movie, SecondsAreTheLongestTrackInItsOwnTimescale) {
    Movie movie{.timescale = 1};
    // 30,000 samples of 1000 units at 30,000 per second last 1000 seconds, against 1 second of
    // sound. The movie's own timescale of 1 must not enter into it.
    movie.tracks = {track(Track::Kind::video, 30000, std::vector<std::uint32_t>(30000, 1000)),
                    track(Track::Kind::audio, 48000, {48000})};
    EXPECT_EQ(movie.seconds(), 1000);
    // A timescale of zero counts as one unit per second instead of dividing by zero: 40 + 50 gives
    // 90. Tracks of other kinds count towards the length too.
    movie.tracks = {track(Track::Kind::other, 0, {40, 50}), track(Track::Kind::audio, 48000, {48000})};
    EXPECT_EQ(movie.seconds(), 90);
}

TEST(Movie, TypicalDurationIsTheMostFrequent) {
    EXPECT_EQ(track(Track::Kind::video, 30000, {1001, 1000, 1001, 1001}).typicalDuration(), 1001u);
    // A track without samples answers 1, while a duration of 0 that really is the most frequent
    // stays 0.
    EXPECT_EQ(track(Track::Kind::video, 30000, {}).typicalDuration(), 1u);
    EXPECT_EQ(track(Track::Kind::video, 30000, {0, 0, 5}).typicalDuration(), 0u);
    // Which value wins a tie is left open, so callers must not depend on it.
    const std::uint32_t tied = track(Track::Kind::video, 30000, {7, 9, 9, 7}).typicalDuration();
    EXPECT_TRUE(tied == 7 || tied == 9);
    EXPECT_EQ(track(Track::Kind::video, 30000, {3, 4, 5}).duration(), 12u);
}

TEST(Movie, KindRawValuesAreExact) {
    // Matching is exact and respects case; unknown names give no kind instead of falling back to
    // `other`.
    const std::pair<std::string_view, std::optional<Track::Kind>> cases[] = {
        {"vide", Track::Kind::video}, {"soun", Track::Kind::audio}, {"other", Track::Kind::other},
        {"VIDE", std::nullopt},       {"", std::nullopt},           {"meta", std::nullopt},
    };
    for (const auto& [raw, kind] : cases) {
        EXPECT_EQ(fromRaw<Track::Kind>(raw), kind) << raw;
        if (kind) {
            EXPECT_EQ(toRaw(*kind), raw);
        }
    }
}

TEST(Movie, NewValuesTakeTheirDefaults) {
    const Track fresh{.trackID = 1, .kind = Track::Kind::video, .timescale = 600};
    EXPECT_EQ(fresh.width, 0);
    EXPECT_EQ(fresh.height, 0);
    EXPECT_EQ(fresh.language, 0x55C4);
    EXPECT_EQ(fresh.handler, FourCC("????"));
    EXPECT_EQ(fresh.codec, FourCC("????"));
    EXPECT_EQ(fresh.mediaStart, 0);
    EXPECT_EQ(fresh.startDelay, 0u);
    EXPECT_FALSE(fresh.mediaHeader);
    EXPECT_FALSE(fresh.presentation);
    const Sample sample{.offset = 1, .size = 2, .duration = 3};
    EXPECT_EQ(sample.compositionOffset, 0);
    EXPECT_TRUE(sample.isSync);
}

TEST(Movie, MediaRangeSpansEverySampleOfEveryTrack) {
    Movie movie;
    EXPECT_EQ(movie.mediaRange(), (ByteRange{0, 0}));
    Track video = track(Track::Kind::video, 600, {});
    // The second sample lies first in the file, so the start must be the smallest offset, not the
    // first sample's. The end is 700 + 20 = 720, and the gaps between samples are part of the
    // range.
    video.samples = {{.offset = 500, .size = 100, .duration = 1}, {.offset = 300, .size = 50, .duration = 1}};
    Track audio = track(Track::Kind::audio, 600, {});
    audio.samples = {{.offset = 700, .size = 20, .duration = 1}};
    movie.tracks = {video, audio};
    EXPECT_EQ(movie.mediaRange(), (ByteRange{300, 720}));
    EXPECT_EQ(movie.mediaRange().length(), 420u);
}
