#include "MediaKit/BigEndian.h"
#include "MediaKit/MediaError.h"
#include "MediaKit/MovieParser.h"
#include "MediaKit/MovieWriter.h"
#include "MediaKit/VideoRepair.h"
#include "MovieBuilding.h"
#include "MovieClips.h"
#include "MoviePeers.h"
#include "support/Files.h"

#include <gtest/gtest.h>


using namespace MediaKit;
using namespace MovieBuilding;
using MovieClips::open;
using MovieClips::read;

namespace {

struct Damaged {
    Bytes before;  // the file type box and the media-data box header
    Bytes media;   // the media-data box payload
    Movie movie;   // the lost index, its offsets in the original file
    std::uint64_t mediaStart = 0;
};

// The parts of an ffmpeg clip whose index (written last) is to be lost.
Damaged parts(const std::filesystem::path& file) {
    const FileLayout layout = MovieParser::layout(BoxReader(open(file)));
    const Bytes bytes = TestSupport::fileBytes(file);
    const Box& mdat = layout.mdats.at(0);
    return {Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(mdat.payloadOffset())),
            Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(mdat.payloadOffset()),
                  bytes.begin() + static_cast<std::ptrdiff_t>(mdat.end())),
            read(file), mdat.payloadOffset()};
}

VideoRepair::Result rebuild(const Bytes& damaged, const std::filesystem::path& reference, std::filesystem::path* output = nullptr) {
    const std::filesystem::path out = MovieClips::scratch() / "rebuilt.mp4";
    if (output) *output = out;
    return VideoRepair().repair(memory(damaged), open(reference), out);
}

// The clip with the reference level of every unit that has one set to 1, as another model of a camera may mark
// them; decoders read it the same.
std::filesystem::path withReferenceLevelOne(const std::filesystem::path& file) {
    Bytes bytes = TestSupport::fileBytes(file);
    const Movie movie = read(file);
    for (const Sample& sample : movie.videoTrack()->samples)
        for (std::uint64_t at = sample.offset; at + 4 < sample.offset + sample.size; at += 4 + be32(bytes, at))
            if (bytes[at + 4] & 0x60) bytes[at + 4] = static_cast<std::uint8_t>((bytes[at + 4] & 0x9F) | 0x20);
    const std::filesystem::path patched = MovieClips::scratch() / "other-model.mp4";
    TestSupport::writeFile(patched, bytes);
    return patched;
}

} // namespace

// A long run of zeros or noise inside the media data does not end the search for pictures.
TEST(VideoRebuild, LooksForPicturesPastLongRunsOfGarbage) {
    const std::filesystem::path clip = MovieClips::clip("h264-nob-aac.mp4");
    const Damaged d = parts(clip);
    const std::size_t cut = static_cast<std::size_t>(d.movie.videoTrack()->samples.at(12).offset - d.mediaStart);
    // Zeroed sectors, then erased flash.
    Bytes garbage(34 << 20, 0);
    std::fill(garbage.begin() + static_cast<std::ptrdiff_t>(garbage.size() / 2), garbage.end(), 0xFF);
    const Bytes damaged = concat({d.before, Bytes(d.media.begin(), d.media.begin() + static_cast<std::ptrdiff_t>(cut)),
                                  garbage, Bytes(d.media.begin() + static_cast<std::ptrdiff_t>(cut), d.media.end())});
    std::filesystem::path output;
    const VideoRepair::Result result = rebuild(damaged, clip, &output);
    EXPECT_EQ(result.videoFrames, 25);
    EXPECT_GE(result.unusedBytes, garbage.size());
    EXPECT_EQ(MoviePeers::first(MoviePeers::streams(output), "video").hashes,
              MoviePeers::first(MoviePeers::streams(clip), "video").hashes);
}

// A camera that stopped before filling in a 64-bit media-data size leaves it 0.
TEST(VideoRebuild, AcceptsAnUnfinishedMediaDataHeader) {
    const std::filesystem::path clip = MovieClips::clip("h264-nob-aac.mp4");
    const Damaged d = parts(clip);
    const Bytes fileType(d.before.begin(), d.before.begin() + 32);
    const Bytes unfinished = concat({fileType, Bytes{0, 0, 0, 1}, text("mdat"), Bytes(8, 0), d.media});
    EXPECT_EQ(rebuild(unfinished, clip).videoFrames, 25);
    // So does a 32-bit size of 0, or one that is plainly wrong.
    EXPECT_EQ(rebuild(concat({fileType, Bytes{0, 0, 0, 0}, text("mdat"), d.media}), clip).videoFrames, 25);
    EXPECT_EQ(rebuild(concat({fileType, Bytes{0, 0, 1, 0}, text("mdat"), d.media}), clip).videoFrames, 25);
}

// A picture whose later slices the end of the file cut off is not kept.
TEST(VideoRebuild, DropsALastPictureCutOffByTheEnd) {
    const std::filesystem::path clip = MovieClips::clip("h264-slices.mp4");
    const Damaged d = parts(clip);
    const Sample last = d.movie.videoTrack()->samples.back();
    const Bytes whole = concat({d.before, d.media});
    const std::size_t lastEnd = static_cast<std::size_t>(last.offset + last.size);
    ASSERT_EQ(lastEnd, whole.size());
    EXPECT_EQ(rebuild(whole, clip).videoFrames, 25);
    // The end of the file falls inside the picture's last slice, after its header.
    std::size_t lastSlice = static_cast<std::size_t>(last.offset);
    for (std::size_t at = lastSlice; at < lastEnd; at += 4 + MediaKit::be32(whole, at)) lastSlice = at;
    const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(lastSlice + 10));
    std::filesystem::path output;
    EXPECT_EQ(rebuild(cut, clip, &output).videoFrames, 24);
    std::vector<std::string> hashes = MoviePeers::first(MoviePeers::streams(clip), "video").hashes;
    hashes.pop_back();
    EXPECT_EQ(MoviePeers::first(MoviePeers::streams(output), "video").hashes, hashes);
}

// Sound samples last as long as the reference's do.
TEST(VideoRebuild, SoundSamplesTakeTheReferenceDuration) {
    const std::filesystem::path clip = MovieClips::clip("hevc-pcm.mov");
    const Damaged d = parts(clip);
    // A reference whose sound samples are 256 frames each.
    Movie grouped = read(clip);
    Track& sound = grouped.tracks.at(1);
    std::vector<Sample> frames = sound.samples;
    sound.samples.clear();
    for (std::size_t i = 0; i + 256 <= frames.size(); i += 256)
        if (frames[i + 255].offset == frames[i].offset + 255 * frames[i].size)
            sound.samples.push_back({frames[i].offset, 256 * frames[i].size, 256, 0, true});
    const std::filesystem::path reference = MovieClips::scratch() / "reference.mp4";
    MovieWriter::write(grouped, open(clip), grouped.mediaRange(), reference);

    std::filesystem::path output;
    const VideoRepair::Result result = rebuild(concat({d.before, d.media}), reference, &output);
    EXPECT_GT(result.audioPackets, 0);
    const Movie movie = read(output);
    const Track& rebuilt = *movie.audioTrack();
    EXPECT_EQ(rebuilt.samples.front().size, 512u);
    EXPECT_EQ(rebuilt.samples.front().duration, 256u);
    EXPECT_NEAR(static_cast<double>(rebuilt.duration()) / rebuilt.timescale, result.audioPackets * 256 / 48000.0, 1e-9);
    EXPECT_EQ(MoviePeers::decodingErrors(output), "");
}

TEST(VideoRebuild, Failures) {
    const std::filesystem::path clip = MovieClips::clip("h264-nob-aac.mp4");
    const Damaged d = parts(clip);
    const Bytes damaged = concat({d.before, d.media});

    EXPECT_EQ(failure([&] { rebuild(damaged, MovieClips::clip("aac.m4a")); }), "The reference clip has no video.");
    Movie prores = read(clip);
    prores.tracks.at(0).codec = "apch";
    prores.tracks.at(0).sampleEntry = box("apch", Bytes(78, 0));
    const std::filesystem::path proresFile = MovieClips::scratch() / "prores.mov";
    MovieWriter::write(prores, open(clip), prores.mediaRange(), proresFile);
    EXPECT_EQ(failure([&] { rebuild(damaged, proresFile); }),
              "Mendra supports H.264 and HEVC video. The reference clip uses apch.");
    const Bytes noIndex(damaged.begin(), damaged.begin() + 32);
    EXPECT_EQ(failure([&] { rebuild(concat({noIndex, box("free", Bytes(100, 0))}), clip); }),
              MediaError::malformed("no media data (mdat) was found").what());
    EXPECT_EQ(failure([&] { rebuild(concat({noIndex, box("mdat", Bytes(5000, 0))}), clip); }), MediaError::noVideo().what());
    const std::filesystem::path withoutIndex = MovieClips::scratch() / "no-index.mp4";
    TestSupport::writeFile(withoutIndex, damaged);
    EXPECT_EQ(failure([&] { rebuild(damaged, withoutIndex); }), MediaError::malformed("its index (moov) is missing").what());
}

// A reference recorded with other settings or by another camera is refused, and nothing is written: its
// decoder configuration could not read the pictures found, or the recording's pictures are not those its unit
// headers allow.
TEST(VideoRebuild, RefusesAReferenceThatDoesNotFitTheRecording) {
    const auto damaged = [](const std::filesystem::path& clip) {
        const Damaged d = parts(clip);
        return concat({d.before, d.media});
    };
    const Bytes h264 = damaged(MovieClips::clip("h264-nob-aac.mp4"));
    const Bytes hevc = damaged(MovieClips::clip("hevc-pcm.mov"));
    const struct {
        const char* name;
        Bytes recording;
        std::filesystem::path reference;
    } cases[] = {
        {"other parameter set ids", h264, MovieClips::clip("h264-sps3.mp4")},
        {"longer frame numbers", h264, MovieClips::clip("h264-refs16.mp4")},
        {"B-frames, with picture order counts in every slice", h264, MovieClips::clip("h264-aac.mp4")},
        {"other reference levels in every unit header", damaged(withReferenceLevelOne(MovieClips::clip("h264-nob-aac.mp4"))),
         MovieClips::clip("h264-nob-aac.mp4")},
        {"HEVC for H.264", h264, MovieClips::clip("hevc-aac.mp4")},
        {"shorter picture order counts", hevc, MovieClips::clip("hevc-poc6.mp4")},
        {"B-frames in another temporal layer", damaged(MovieClips::clip("hevc-layers.mp4")), MovieClips::clip("hevc-aac.mp4")},
        {"H.264 for HEVC", hevc, MovieClips::clip("h264-nob-aac.mp4")},
    };
    for (const auto& c : cases) {
        std::filesystem::path output;
        EXPECT_EQ(failure([&] { rebuild(c.recording, c.reference, &output); }), "The reference clip doesn't match this recording.")
            << c.name;
        EXPECT_FALSE(std::filesystem::exists(output)) << c.name;
    }
}
