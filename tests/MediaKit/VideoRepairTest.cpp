/*
 * Runs VideoRepair on whole, shortened and hand-built movies. diagnose sorts a file into healthy,
 * truncated, missing index or not a movie; repair trims a clip whose index survives and needs a
 * reference clip to rebuild one whose index is lost. Damage is made by shortening a clip's bytes
 * or by laying out a movie with its index first. Results are checked twice, through the returned
 * counts and by reading the output file back, with picture and sound hashes compared to the source
 * clip.
 */
#include "ByteKit/DeviceError.h"
#include "ByteKit/MemorySource.h"
#include "MediaKit/MediaError.h"
#include "MediaKit/MovieParser.h"
#include "MediaKit/MovieWriter.h"
#include "MediaKit/VideoRepair.h"
#include "MovieBuilding.h"
#include "MovieClips.h"
#include "MoviePeers.h"
#include "support/Files.h"
#include "support/Program.h"
#include "support/PaddedSource.h"

#include <gtest/gtest.h>

#include <random>

using namespace MediaKit;
using namespace MovieBuilding;
using MovieClips::open;
using MovieClips::read;
using Diagnosis = VideoRepair::Diagnosis;

namespace {

// The clip's bytes before its index, which ffmpeg writes last.
Bytes withoutIndex(const std::filesystem::path& file) {
    const FileLayout layout = MovieParser::layout(BoxReader(open(file)));
    Bytes bytes = TestSupport::fileBytes(file);
    // Cuts at the start of the index, so this suits only clips that have one and keep it after the
    // media data; otherwise media would be lost too.
    bytes.resize(static_cast<std::size_t>(layout.moov->offset));
    return bytes;
}

std::filesystem::path saved(const Bytes& bytes, const char* name = "damaged.mp4") {
    const std::filesystem::path file = MovieClips::scratch() / name;
    TestSupport::writeFile(file, bytes);
    return file;
}

// A movie file with its index first, as cameras write it, and the media bytes after it.
Bytes indexFirst(Movie movie, const Bytes& media) {
    // Offsets are stored in the index, yet they depend on its size, so the index is measured once
    // before they are moved. The result is right only if moving them leaves that size unchanged.
    const std::uint64_t indexSize = MovieWriter::moov(movie).size();
    // The media follows a 32-byte file type box, the index and an 8-byte box header. With an index
    // of 700 bytes it starts at 740.
    const std::uint64_t mediaStart = 32 + indexSize + 8;
    // Sample offsets come in counted from the first media byte and leave counted from the start of
    // the file. The movie is a copy, so a caller can pass the same one again without shifting it
    // twice.
    for (Track& track : movie.tracks)
        for (Sample& sample : track.samples) sample.offset += mediaStart;
    return concat({MovieWriter::defaultFileType(), MovieWriter::moov(movie), MovieWriter::mediaDataHeader(media.size()), media});
}

// Shared by the tests below, which works because diagnose and repair can both be called on a const
// object.
const VideoRepair repair;

} // namespace

TEST(VideoRepairDiagnosis, WhatIsWrongWithAClip) {
    const std::filesystem::path faststart = MovieClips::clip("faststart.mp4");
    const Bytes whole = TestSupport::fileBytes(faststart);
    // The last sample ends exactly at the end of this file, so losing a single byte makes one
    // sample incomplete.
    Bytes oneShort = whole;
    oneShort.pop_back();
    Bytes cutIndex = withoutIndex(MovieClips::clip("h264-pcm.mov"));
    // Only the first 50 bytes of this box are kept below, so its size field promises more than the
    // file holds.
    const Bytes moov = box("moov", Bytes(100, 0));
    const Bytes cutMoov = concat({cutIndex, Bytes(moov.begin(), moov.begin() + 50)});

    // An index that describes no pictures is of no use for trimming. Both this movie and the next
    // are therefore expected to count as having no index, although the box is there.
    Movie soundOnly = read(MovieClips::clip("h264-aac.mp4"));
    std::erase_if(soundOnly.tracks, [](const Track& t) { return t.kind == Track::Kind::video; });
    Movie noPictures = read(MovieClips::clip("h264-aac.mp4"));
    noPictures.tracks[0].samples.clear();

    const struct {
        const char* name;
        Bytes file;
        Diagnosis diagnosis;
    } cases[] = {
        {"healthy, its last sample ending the file", whole, Diagnosis::healthy()},
        {"one byte short", oneShort, Diagnosis::truncated(1)},
        {"index cut off", cutIndex, Diagnosis::missingIndex()},
        {"index cut short", cutMoov, Diagnosis::missingIndex()},
        {"sound only", indexFirst(soundOnly, Bytes(10, 0)), Diagnosis::missingIndex()},
        {"video without samples", indexFirst(noPictures, Bytes(10, 0)), Diagnosis::missingIndex()},
        {"fragmented", TestSupport::fileBytes(MovieClips::clip("fragmented.mp4")), Diagnosis::missingIndex()},
        {"text", text("These are my holiday clips."), Diagnosis::notAMovie()},
        {"empty", {}, Diagnosis::notAMovie()},
    };
    for (const auto& c : cases) EXPECT_EQ(repair.diagnose(memory(c.file)), c.diagnosis) << c.name;
    // The faststart clip has its index before the media; this one has it at the end, and that
    // order is healthy as well.
    EXPECT_EQ(repair.diagnose(memory(TestSupport::fileBytes(MovieClips::clip("h264-aac.mp4")))), Diagnosis::healthy());

    // A failing card is not a damaged file.
    const Bytes clip = TestSupport::fileBytes(MovieClips::clip("h264-aac.mp4"));
    // The position passed on is 20 bytes past the start of the index, so the failure comes while
    // the index is being read. It has to leave diagnose as an exception: an answer of missing
    // index would send the user looking for a reference clip.
    const auto moovAt = MovieParser::layout(BoxReader(memory(clip))).moov->offset;
    EXPECT_THROW(repair.diagnose(std::make_shared<TestSupport::PaddedSource>(clip, clip.size(), moovAt + 20)),
                 ByteKit::DeviceError);

    // The fixed seed gives the same noise on each run, so a failure can be repeated.
    std::mt19937 random(7);
    for (int i = 0; i < 200; ++i) {
        // Lengths run from 0 to 299 bytes, which includes the empty file.
        Bytes noise(random() % 300);
        for (auto& byte : noise) byte = static_cast<std::uint8_t>(random());
        // Odd rounds wrap the noise in well-formed file type and index boxes. Plain noise would
        // seldom get past the outer boxes, and this way the index parser has to cope with it too.
        if (i % 2) noise = concat({box("ftyp", text("isom")), box("moov", noise)});
        EXPECT_NO_THROW(repair.diagnose(memory(noise)));
    }
}

TEST(VideoRepair, RefusesWhatItCannotRepair) {
    const std::filesystem::path folder = MovieClips::scratch();
    // This local name hides the text helper, hence the qualified call.
    const auto text = memory(MovieBuilding::text("These are my holiday clips."));
    const auto reference = open(MovieClips::clip("h264-aac.mp4"));
    // The same error is expected with and without a reference, so the kind of file is what
    // decides, not the missing reference.
    EXPECT_EQ(failure([&] { repair.repair(text, nullptr, folder / "out.mp4"); }), MediaError::notAMovie().what());
    EXPECT_EQ(failure([&] { repair.repair(text, reference, folder / "out.mp4"); }), MediaError::notAMovie().what());
    EXPECT_EQ(failure([&] { repair.repair(memory(withoutIndex(MovieClips::clip("h264-aac.mp4"))), nullptr, folder / "out.mp4"); }),
              "This clip's index is missing. Add a good clip recorded on the same camera with the same settings, and "
              "Mendra will rebuild it.");
    // Only outputs were directed here, so an empty folder shows that a refusal leaves no partial
    // file behind.
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

TEST(VideoRepair, TrimsACutOffClipToTheSamplesItHolds) {
    const std::filesystem::path faststart = MovieClips::clip("faststart.mp4");
    Bytes cut = TestSupport::fileBytes(faststart);
    // Keeps 60 percent of the bytes. The index comes first in this clip and survives; what is lost
    // is media from the end.
    cut.resize(cut.size() * 6 / 10);
    const Diagnosis diagnosis = repair.diagnose(memory(cut));
    ASSERT_EQ(diagnosis.kind, Diagnosis::Kind::truncated);

    const Movie original = read(faststart);
    std::size_t videoInside = 0, audioInside = 0;
    // Adds 1 for a sample that lies wholly inside the cut file. With 600 bytes left, a sample of
    // 10 bytes at 590 counts and one of 11 bytes there does not.
    for (const Sample& s : original.videoTrack()->samples) videoInside += s.offset + s.size <= cut.size();
    for (const Sample& s : original.audioTrack()->samples) audioInside += s.offset + s.size <= cut.size();
    // Missing samples are counted over picture and sound together.
    EXPECT_EQ(static_cast<std::size_t>(diagnosis.samplesMissing),
              original.videoTrack()->samples.size() + original.audioTrack()->samples.size() - videoInside - audioInside);

    const std::filesystem::path damaged = saved(cut);
    const std::filesystem::path output = damaged.parent_path() / "repaired.mp4";
    std::vector<double> progress;
    const VideoRepair::Result result = repair.repair(open(damaged), nullptr, output, [&](double p) { progress.push_back(p); });
    EXPECT_EQ(result.videoFrames, static_cast<int>(videoInside));
    EXPECT_EQ(result.audioPackets, static_cast<int>(audioInside));
    EXPECT_FALSE(result.audioDropped);
    EXPECT_EQ(result.unusedBytes, 0u);
    EXPECT_EQ(progress.back(), 1.0);
    EXPECT_EQ(MoviePeers::decodingErrors(output), "");
    const auto streams = MoviePeers::streams(output);
    const auto originalStreams = MoviePeers::streams(faststart);
    EXPECT_EQ(MoviePeers::first(streams, "video").packets, static_cast<int>(videoInside));
    const std::vector<std::string> videoHashes = MoviePeers::first(originalStreams, "video").hashes;
    // The kept pictures must be the first ones of the original, in the same order and with the
    // same content.
    EXPECT_EQ(MoviePeers::first(streams, "video").hashes,
              std::vector<std::string>(videoHashes.begin(), videoHashes.begin() + static_cast<std::ptrdiff_t>(videoInside)));
    // The repair writes to a new file and must leave the damaged one as it was.
    EXPECT_EQ(TestSupport::fileBytes(damaged), cut);
}

TEST(VideoRepair, TrimmingKeepsAHealthyClipAndDropsEmptyTracks) {
    // PCM sound, and IMA ADPCM whose last packet runs a little past the video.
    for (const char* clip : {"h264-pcm.mov", "h264-adpcm.mov"}) {
        // Nothing is wrong with these clips, yet repair still writes a full copy for them and
        // needs no reference.
        const std::filesystem::path input = MovieClips::clip(clip);
        const std::filesystem::path output = MovieClips::scratch() / "again.mp4";
        const VideoRepair::Result result = repair.repair(open(input), nullptr, output);
        EXPECT_EQ(MoviePeers::decodingErrors(output), "") << clip;
        for (const std::string type : {"video", "audio"})
            EXPECT_EQ(MoviePeers::first(MoviePeers::streams(output), type).hashes,
                      MoviePeers::first(MoviePeers::streams(input), type).hashes)
                << clip << " " << type;
        const Movie movie = read(input);
        // The length reported is that of the video, even where the last sound packet ends later.
        EXPECT_NEAR(result.seconds, static_cast<double>(movie.videoTrack()->duration()) / movie.videoTrack()->timescale, 1e-9)
            << clip;
        EXPECT_EQ(result.audioPackets, static_cast<int>(movie.audioTrack()->samples.size())) << clip;
    }

    // Sound that lies wholly past the end of the file goes, and with it the sound track.
    Movie movie{.timescale = 600};
    // Samples are given as offset, size and duration. The two pictures fill media bytes 0 to 19
    // exactly, while the sound sample at 1000 lies far beyond the 20 bytes written.
    movie.tracks = {Track{.trackID = 1, .kind = Track::Kind::video, .timescale = 600, .sampleEntry = box("avc1", Bytes(78, 0)),
                          .codec = "avc1", .samples = {{0, 10, 20}, {10, 10, 20}}},
                    Track{.trackID = 2, .kind = Track::Kind::audio, .timescale = 48000, .sampleEntry = box("sowt", Bytes(28, 0)),
                          .codec = "sowt", .samples = {{1000, 4, 1}}}};
    const std::filesystem::path trimmed = MovieClips::scratch() / "trimmed.mp4";
    const VideoRepair::Result soundless = repair.repair(memory(indexFirst(movie, Bytes(20, 1))), nullptr, trimmed);
    EXPECT_EQ(soundless.videoFrames, 2);
    EXPECT_EQ(soundless.audioPackets, 0);
    EXPECT_EQ(read(trimmed).tracks.size(), 1u);
    // A track that ends up without samples is reported by its ID, not by its position.
    EXPECT_EQ(soundless.tracksLeftOut, std::vector<std::uint32_t>{2});

    // With its only picture past the end too, nothing is left to keep and the repair fails instead
    // of writing an empty movie.
    movie.tracks[0].samples = {{500, 10, 20}};
    EXPECT_EQ(failure([&] { repair.repair(memory(indexFirst(movie, Bytes(20, 1))), nullptr, trimmed.parent_path() / "x.mp4"); }),
              MediaError::noVideo().what());
}

// An action camera clip cut off while recording: its timecode, telemetry and sound end with the video that is
// kept, and its data track without a sample description is left out.
TEST(VideoRepair, TrimmingEndsEveryTrackWithTheKeptVideo) {
    const std::filesystem::path folder = MovieClips::scratch();
    // Hides the helper of the same name inside this test.
    const std::filesystem::path indexFirst = folder / "GX010042.MOV";
    // Copies all streams without encoding them again and moves the index to the front. With the
    // index at the end, the cut below would remove it and the clip would need a rebuild instead of
    // a trim.
    const TestSupport::ProgramResult remux = TestSupport::runProgram(
        {"ffmpeg", "-v", "error", "-nostdin", "-i", MovieClips::actionCamera()[0].string(), "-map", "0", "-c", "copy",
         "-movflags", "+faststart", "-f", "mov", indexFirst.string()});
    ASSERT_EQ(remux.exitCode, 0) << remux.errors;
    Bytes cut = TestSupport::fileBytes(indexFirst);
    cut.resize(cut.size() * 6 / 10);
    const std::filesystem::path damaged = saved(cut, "cut.MOV");
    const Movie original = read(indexFirst);
    ASSERT_EQ(repair.diagnose(open(damaged)).kind, Diagnosis::Kind::truncated);

    const std::filesystem::path output = folder / "repaired.mov";
    const VideoRepair::Result result = repair.repair(open(damaged), nullptr, output);
    EXPECT_EQ(result.tracksLeftOut, std::vector<std::uint32_t>{original.tracks.at(4).trackID});
    EXPECT_EQ(MoviePeers::decodingErrors(output), "");
    const std::vector<MoviePeers::Stream> streams = MoviePeers::streams(output);
    // One of the five tracks is left out, and the first stream is taken as the video that the
    // others are measured against.
    ASSERT_EQ(streams.size(), 4u);
    const double video = streams[0].end;
    // The bounds make sure that the cut really fell inside the video: some pictures stay and some
    // go.
    EXPECT_GT(result.videoFrames, 5);
    EXPECT_LT(result.videoFrames, 20);
    EXPECT_NEAR(MoviePeers::seconds(output), video, 1e-6);
    for (const MoviePeers::Stream& stream : streams) EXPECT_LE(stream.end, video + 1e-6) << stream.codec;
    const Movie trimmed = read(output);
    // Repeats the check on the durations stored in the index, against the length that repair
    // reported.
    for (const Track& track : trimmed.tracks)
        EXPECT_LE(static_cast<double>(track.duration()) / track.timescale, result.seconds + 1e-9) << track.codec.description();
}

// A clip whose index is lost is rebuilt, picture for picture, from a good clip made with the same settings.
TEST(VideoRepair, RebuildsALostIndexFromAReference) {
    const struct {
        const char* clip;
        bool reordered; // rebuilt pictures carry no composition offsets, so B-frames play in decoding order
        // In these cases PCM sound is rebuilt and AAC sound is dropped.
        bool soundKept;
    } cases[] = {{"h264-nob-aac.mp4", false, false}, {"hevc-pcm.mov", false, true}, {"h264-pcm.mov", true, true},
                 {"hevc-aac.mp4", true, false}};
    for (const auto& c : cases) {
        const std::filesystem::path original = MovieClips::clip(c.clip);
        const std::filesystem::path damaged = saved(withoutIndex(original));
        const std::filesystem::path output = damaged.parent_path() / "rebuilt.mp4";
        std::vector<double> progress;
        // The undamaged original serves as its own reference, so the settings are certain to
        // match.
        const VideoRepair::Result result =
            repair.repair(open(damaged), open(original), output, [&](double p) { progress.push_back(p); });

        const Movie reference = read(original);
        EXPECT_EQ(result.videoFrames, static_cast<int>(reference.videoTrack()->samples.size())) << c.clip;
        EXPECT_EQ(result.audioDropped, !c.soundKept) << c.clip;
        if (!c.reordered) {
            EXPECT_EQ(MoviePeers::decodingErrors(output), "") << c.clip;
        }
        const auto before = MoviePeers::streams(original), after = MoviePeers::streams(output);
        // Compared for reordered clips as well: only the timing differs there, not the picture
        // data.
        EXPECT_EQ(MoviePeers::first(after, "video").hashes, MoviePeers::first(before, "video").hashes) << c.clip;
        if (c.soundKept) {
            // Sound after the last picture has no picture to end it and stays out.
            const Track& sound = *reference.audioTrack();
            // PCM samples all have one size, so the bytes left over are the samples left out times
            // that size. If 1000 were recorded, 980 kept and each took 4 bytes, 80 bytes would be
            // unused.
            EXPECT_EQ(result.unusedBytes, (sound.samples.size() - static_cast<std::size_t>(result.audioPackets)) *
                                              sound.samples.front().size)
                << c.clip;
            EXPECT_GT(result.audioPackets, static_cast<int>(sound.samples.size() * 8 / 10)) << c.clip;
            const std::vector<std::string> rebuilt = MoviePeers::first(after, "audio").hashes;
            const std::vector<std::string> recorded = MoviePeers::first(before, "audio").hashes;
            // Stops the test before the comparison below could read past the end of the recorded
            // hashes.
            ASSERT_LE(rebuilt.size(), recorded.size()) << c.clip;
            EXPECT_TRUE(std::equal(rebuilt.begin(), rebuilt.end(), recorded.begin())) << c.clip;
        } else {
            EXPECT_EQ(result.audioPackets, 0) << c.clip;
            EXPECT_EQ(MoviePeers::first(after, "audio").type, "none") << c.clip;
            // The bytes of dropped sound still lie between the pictures and are counted as unused.
            EXPECT_GT(result.unusedBytes, 0u) << c.clip;
        }
        ASSERT_FALSE(progress.empty());
        EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end())) << c.clip;
        // The first value above 0 must come by the halfway mark, so a jump from 0 straight to 1
        // fails.
        EXPECT_LE(*std::find_if(progress.begin(), progress.end(), [](double p) { return p > 0; }), 0.5);
        EXPECT_EQ(progress.back(), 1.0);

        const Movie rebuilt = read(output);
        // The timescale is taken from the reference, but the rebuilt movie has no creation time
        // and no user data.
        EXPECT_EQ(rebuilt.creationTime, 0u);
        EXPECT_FALSE(rebuilt.userData);
        EXPECT_EQ(rebuilt.timescale, reference.timescale);
    }
}
