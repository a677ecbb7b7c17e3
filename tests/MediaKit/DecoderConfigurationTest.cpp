/*
 * Checks that a decoder configuration built from a clip's sample entry recognises the coded
 * pictures that belong to it, and checks the bit reading that parameter sets rely on. The clip
 * tests build a configuration from one clip, then walk the length-prefixed units of a clip's video
 * samples and count the pictures whose units all agree. A clip must agree fully with its own
 * configuration, and in fewer than a quarter of its pictures with another clip's. The remaining
 * tests use small hand-made or cut byte strings, where the exact result is known.
 */
#include "MediaKit/BigEndian.h"
#include "MediaKit/BitReader.h"
#include "MediaKit/DecoderConfiguration.h"
#include "MovieBuilding.h"
#include "MovieClips.h"
#include "support/Files.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace MediaKit;
using namespace MovieBuilding;

namespace {

// The clip must have a video track, because the result is dereferenced unchecked. Callers that
// pass a temporary movie use or copy what they need within the same expression.
const Track& videoOf(const Movie& movie) { return *movie.videoTrack(); }

DecoderConfiguration configurationOf(const std::string& clip) {
    const Movie movie = MovieClips::read(MovieClips::clip(clip));
    const std::optional<DecoderConfiguration> configuration =
        DecoderConfiguration::fromSampleEntry(videoOf(movie).sampleEntry, videoOf(movie).codec);
    // Throwing fails the test with the clip's name instead of dereferencing an empty optional.
    if (!configuration) throw std::runtime_error("no decoder configuration in " + clip);
    return *configuration;
}

// How many of the clip's pictures have every unit agreeing with the configuration.
std::size_t picturesAgreeing(const std::string& clip, const DecoderConfiguration& configuration) {
    const std::filesystem::path file = MovieClips::clip(clip);
    const Movie movie = MovieClips::read(file);
    const Bytes bytes = TestSupport::fileBytes(file);
    std::size_t agreeing = 0;
    for (const Sample& sample : videoOf(movie).samples) {
        bool agrees = true;
        // A unit is a 4-byte big-endian length followed by that many bytes, so a unit of length 10
        // at offset 100 fills 100 to 113 and the next starts at 114. After one disagreement the
        // walk goes on, but agrees() is no longer called.
        for (std::uint64_t at = sample.offset; at < sample.offset + sample.size; at += 4 + be32(bytes, at))
            agrees = agrees && configuration.agrees(std::span(bytes).subspan(at + 4, be32(bytes, at)));
        agreeing += agrees;
    }
    return agreeing;
}

std::size_t pictureCount(const std::string& clip) { return videoOf(MovieClips::read(MovieClips::clip(clip))).samples.size(); }

// The first sequence parameter set of an avcC record, its header byte first.
Bytes firstSequenceParameters(const std::string& clip) {
    const Bytes entry = videoOf(MovieClips::read(MovieClips::clip(clip))).sampleEntry;
    const std::string tag = "avcC";
    // The offset just past the tag, where the record's own bytes begin.
    const auto at = static_cast<std::size_t>(std::search(entry.begin(), entry.end(), tag.begin(), tag.end()) - entry.begin()) + 4;
    // Six fixed bytes open the record, then the first set's 16-bit length stands at +6 and the set
    // itself at +8.
    const std::size_t length = be16(entry, at + 6);
    return Bytes(entry.begin() + static_cast<std::ptrdiff_t>(at + 8), entry.begin() + static_cast<std::ptrdiff_t>(at + 8 + length));
}

} // namespace

TEST(BitReader, ExpGolombCodesAndEmulationPrevention) {
    // The second argument skips header bytes and the third caps the output. After 0x65 is skipped,
    // the 3 behind each pair of zeros is dropped, which leaves seven bytes.
    EXPECT_EQ(rbspOf(Bytes{0x65, 0, 0, 3, 1, 0, 0, 3, 0, 7}, 1, 100), (Bytes{0, 0, 1, 0, 0, 0, 7}));
    EXPECT_EQ(rbspOf(Bytes{0x40, 0x01, 9, 8, 7}, 2, 2), (Bytes{9, 8}));

    // 1 | 010 | 011 | 00100 | 010 | 011, then 3 bits 101.
    const Bytes bits = {0b10100110, 0b01000100, 0b11101000};
    BitReader r(bits);
    EXPECT_EQ(r.ue(), 0u);
    EXPECT_EQ(r.ue(), 1u);
    EXPECT_EQ(r.ue(), 2u);
    // Two leading zeros in 00100 give 2^2 - 1 plus the suffix 00, which is 3.
    EXPECT_EQ(r.ue(), 3u);
    // Signed codes alternate: unsigned 1 becomes 1 and unsigned 2 becomes -1.
    EXPECT_EQ(r.se(), 1);
    EXPECT_EQ(r.se(), -1);
    EXPECT_EQ(r.bits(3), 5u);
    EXPECT_FALSE(r.failed());
    // The reads above used 21 of the 24 bits, so asking for 6 with 3 left gives 0 and sets the
    // failed state.
    EXPECT_EQ(r.bits(6), 0u); // past the end
    EXPECT_TRUE(r.failed());

    // Forty zero bits never end the prefix of a code, so the reader has to give up at the end of
    // the data.
    const Bytes zeros(5, 0);
    BitReader endless(zeros);
    EXPECT_EQ(endless.ue(), 0u);
    EXPECT_TRUE(endless.failed());
}

// The reading of parameter sets and slice headers follows what the encoders write.
TEST(DecoderConfiguration, EveryPictureOfAClipReadsWithItsOwnConfiguration) {
    for (const char* clip : {"h264-aac.mp4", "h264-nob-aac.mp4", "h264-slices.mp4", "h264-sps3.mp4", "h264-refs16.mp4",
                             "hevc-aac.mp4", "hevc-pcm.mov", "hevc-poc6.mp4", "hevc-layers.mp4"})
        EXPECT_EQ(picturesAgreeing(clip, configurationOf(clip)), pictureCount(clip)) << clip;
}

TEST(DecoderConfiguration, PicturesMadeWithOtherSettingsDoNotRead) {
    const struct {
        const char* pictures;
        const char* configuration;
    } cases[] = {
        {"h264-nob-aac.mp4", "h264-sps3.mp4"},    // parameter sets of other ids
        {"h264-nob-aac.mp4", "h264-refs16.mp4"},  // frame numbers one bit longer
        {"h264-refs16.mp4", "h264-nob-aac.mp4"},  // one bit shorter
        {"h264-nob-aac.mp4", "h264-aac.mp4"},     // picture order counts in the slice headers
        {"hevc-pcm.mov", "hevc-poc6.mp4"},        // picture order counts two bits shorter
        {"hevc-poc6.mp4", "hevc-pcm.mov"},
    };
    // Multiplying by 4 asks for less than a quarter, which leaves room for chance agreements: of
    // 40 pictures, at most 9 may agree.
    for (const auto& c : cases)
        EXPECT_LT(picturesAgreeing(c.pictures, configurationOf(c.configuration)) * 4, pictureCount(c.pictures))
            << c.pictures << " with " << c.configuration;

    // A parameter set in the stream agrees when the configuration holds the same one under its id.
    EXPECT_TRUE(configurationOf("h264-nob-aac.mp4").agrees(firstSequenceParameters("h264-nob-aac.mp4")));
    EXPECT_FALSE(configurationOf("h264-nob-aac.mp4").agrees(firstSequenceParameters("h264-sps3.mp4")));
    EXPECT_FALSE(configurationOf("h264-nob-aac.mp4").agrees(firstSequenceParameters("h264-refs16.mp4")));
}

TEST(DecoderConfiguration, OnlyFromAWholeConfigurationRecord) {
    const Bytes avc1 = videoOf(MovieClips::read(MovieClips::clip("h264-nob-aac.mp4"))).sampleEntry;
    EXPECT_TRUE(DecoderConfiguration::fromSampleEntry(avc1, "avc1"));
    const Movie sound = MovieClips::read(MovieClips::clip("aac.m4a"));
    EXPECT_FALSE(DecoderConfiguration::fromSampleEntry(sound.audioTrack()->sampleEntry, "mp4a"));
    // The 78 zero bytes cover the fixed fields of a video sample entry, with no avcC box after
    // them.
    EXPECT_FALSE(DecoderConfiguration::fromSampleEntry(box("avc1", Bytes(78, 0)), "avc1"));
    // A record cut inside its parameter sets.
    const std::string tag = "avcC";
    // Here the offset is that of the tag itself, so the cut at +14 keeps the tag and ten record
    // bytes: six fixed ones, the length and two bytes of the first set.
    const auto at = static_cast<std::size_t>(std::search(avc1.begin(), avc1.end(), tag.begin(), tag.end()) - avc1.begin());
    EXPECT_FALSE(DecoderConfiguration::fromSampleEntry(Bytes(avc1.begin(), avc1.begin() + static_cast<std::ptrdiff_t>(at + 14)), "avc1"));
}
