/*
 * Checks the short description made of a clip: codec names, picture size, frame rate, sound and
 * length. Most cases build a Movie by hand from a few tracks and pass it to ClipInfo::of, which
 * needs no file. The last test goes through ClipInfo::read with a real clip and with bytes that
 * aren't a movie.
 */
#include "MediaKit/ClipInfo.h"
#include "MovieBuilding.h"
#include "MovieClips.h"

#include <gtest/gtest.h>

using namespace MediaKit;

namespace {

// Only the durations differ between samples; the offset of 0 and size of 1 are fillers that these
// tests don't look at.
Track track(Track::Kind kind, FourCC codec, std::uint32_t timescale, std::vector<std::uint32_t> durations) {
    Track result{.trackID = 1, .kind = kind, .timescale = timescale, .codec = codec};
    for (const std::uint32_t duration : durations) result.samples.push_back({.offset = 0, .size = 1, .duration = duration});
    return result;
}

Movie movieOf(std::vector<Track> tracks) {
    Movie movie{.timescale = 600};
    movie.tracks = std::move(tracks);
    return movie;
}

} // namespace

TEST(ClipInfo, SummariesOfClips) {
    Track hd = track(Track::Kind::video, "avc1", 30000, {1001, 1001, 1000});
    hd.width = 1920;
    hd.height = 1080;
    const ClipInfo ntsc = *ClipInfo::of(movieOf({hd, track(Track::Kind::audio, "mp4a", 48000, {1024})}));
    // This is 30000 / 1001, so the shorter last frame has no influence; the mean over three frames
    // would give about 29.98.
    EXPECT_NEAR(ntsc.framesPerSecond, 29.97002997, 1e-6);
    EXPECT_EQ(ntsc.summary(), "H.264 · 1920×1080 · 29.97 fps");
    EXPECT_EQ(ntsc.audioCodec, "AAC");
    EXPECT_NEAR(ntsc.seconds, 3002.0 / 30000, 1e-9);

    Track p720 = track(Track::Kind::video, "avc1", 600, {20, 20});
    p720.width = 1280;
    // The fraction is cut off, not rounded, so 720.9 is shown as 720.
    p720.height = 720.9;
    const ClipInfo thirty = *ClipInfo::of(movieOf({p720}));
    EXPECT_EQ(thirty.summary(), "H.264 · 1280×720 · 30 fps");
    EXPECT_EQ(thirty.audioCodec, std::nullopt);

    // Without samples the rate equals the timescale. When the durations are all zero, the summary
    // leaves the rate out instead of dividing by zero.
    EXPECT_EQ(ClipInfo::of(movieOf({track(Track::Kind::video, "hvc1", 90000, {})}))->framesPerSecond, 90000);
    EXPECT_EQ(ClipInfo::of(movieOf({track(Track::Kind::video, "hvc1", 600, {0, 0})}))->summary(), "HEVC · 0×0");
    EXPECT_EQ(ClipInfo::of(movieOf({track(Track::Kind::audio, "mp4a", 48000, {1024})})), std::nullopt);
    EXPECT_EQ(ClipInfo::photo(6000, 4000, "JPEG").summary(), "JPEG · 6000×4000");
}

TEST(ClipInfo, CodecNames) {
    // Codes without a name of their own are shown as text, with blanks trimmed at the ends but
    // kept inside; 0xA0 counts as a blank and comes out as the UTF-8 pair C2 A0. That literal is
    // written in two pieces because a B right after \xA0 would be read as another hex digit.
    const std::pair<FourCC, const char*> names[] = {
        {"avc1", "H.264"}, {"avc3", "H.264"}, {"hvc1", "HEVC"},   {"hev1", "HEVC"},  {"mp4a", "AAC"},
        {"lpcm", "PCM"},   {"sowt", "PCM"},   {"twos", "PCM"},    {"in24", "PCM"},   {"in32", "PCM"},
        {"fl32", "PCM"},   {"fl64", "PCM"},   {"raw ", "PCM"},    {"apch", "ProRes"}, {"ap4h", "ProRes"},
        {"apco", "ProRes"}, {"mp4v", "mp4v"}, {" ac3", "ac3"},    {"ac\t ", "ac"},   {FourCC(0x41A0A042), "A\xC2\xA0\xC2\xA0" "B"},
        {FourCC(0xA0414242), "ABB"},
    };
    for (const auto& [code, name] : names) EXPECT_EQ(ClipInfo::name(code), name) << code.description();
}

TEST(ClipInfo, FromAFile) {
    const auto clip = MovieClips::open(MovieClips::clip("hevc-pcm.mov"));
    const std::optional<ClipInfo> info = ClipInfo::read(clip);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->summary(), "HEVC · 160×120 · 25 fps");
    EXPECT_EQ(info->audioCodec, "PCM");
    EXPECT_NEAR(info->seconds, 1.0, 0.01);
    // Data that isn't a movie gives an empty result, not an exception.
    EXPECT_EQ(ClipInfo::read(MovieBuilding::memory(MovieBuilding::text("not a movie at all"))), std::nullopt);
}
