/*
 * Tests joining clips of one recording, from the check that they fit together to the finished
 * file. Hand-made tracks cover the refusal messages, the comparison of sample entries and the
 * plan, which sets out the byte ranges to copy and the new sample offsets. Real chapters are then
 * joined, and the result is read back through MoviePeers, comparing packet hashes, times and
 * decoding errors with those of the sources. Refused joins must leave neither an output file nor a
 * changed source behind.
 */
#include "ByteKit/DeviceError.h"
#include "MediaKit/BigEndian.h"
#include "MediaKit/ClipJoin.h"
#include "MediaKit/MediaError.h"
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

// Each part pairs the path with the movie already parsed from it, so a test can later change one
// without the other.
std::vector<ClipJoin::Part> partsOf(const std::vector<std::filesystem::path>& files) {
    std::vector<ClipJoin::Part> parts;
    for (const auto& file : files) parts.push_back({file, read(file)});
    return parts;
}

// A track with a zero-filled sample entry, long enough to hold the fixed part of a video entry (86
// bytes) or a sound entry (36). Two tracks of the same codec therefore match until a test changes
// a byte or a field.
Track track(Track::Kind kind, FourCC codec, std::vector<Sample> samples = {}, std::uint32_t id = 1) {
    const FourCC handler = kind == Track::Kind::video ? FourCC("vide") : kind == Track::Kind::audio ? FourCC("soun") : FourCC("tmcd");
    return Track{.trackID = id, .kind = kind, .timescale = 600, .sampleEntry = box(codec, Bytes(90, 0)), .codec = codec,
                 .width = 1920, .height = 1080, .samples = std::move(samples), .handler = handler};
}

// The name stands in for a path and no such file exists, so these parts suit only calls that work
// from the parsed movie.
ClipJoin::Part part(const char* name, std::vector<Track> tracks) {
    Movie movie{.timescale = 600};
    movie.tracks = std::move(tracks);
    return {name, movie};
}

// A sample entry with its child boxes replaced.
Bytes withChildren(const Bytes& entry, std::size_t fixedPart, const Bytes& children) {
    // `fixedPart` counts from the start of the entry, its 8-byte box header included, and must not
    // exceed the entry's length.
    Bytes result(entry.begin(), entry.begin() + static_cast<std::ptrdiff_t>(fixedPart));
    result.insert(result.end(), children.begin(), children.end());
    const auto size = static_cast<std::uint32_t>(result.size());
    // The size at the front still belongs to the old entry, so it is rewritten in big-endian
    // order; a length of 0x0102 becomes 0, 0, 1, 2.
    for (int i = 0; i < 4; ++i) result[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(size >> (24 - 8 * i));
    return result;
}

// An "esds" box: stream descriptor, decoder configuration with bit rates and buffer size, specific info.
Bytes esds(std::uint8_t objectType, std::uint32_t bitRate, std::uint32_t bufferSize, const Bytes& specific,
           std::uint8_t streamFlags = 0) {
    Bytes decoder = {objectType, 0x15, static_cast<std::uint8_t>(bufferSize >> 16), static_cast<std::uint8_t>(bufferSize >> 8),
                     static_cast<std::uint8_t>(bufferSize)};
    // The same rate is written twice, once as the maximum and once as the average.
    for (int i = 0; i < 2; ++i)
        for (int shift = 24; shift >= 0; shift -= 8) decoder.push_back(static_cast<std::uint8_t>(bitRate >> shift));
    // Tag 5 holds the specific info, the part that tells how to decode the sound. Its length is a
    // single byte, so it has to stay below 128.
    decoder.push_back(5);
    decoder.push_back(static_cast<std::uint8_t>(specific.size()));
    decoder.insert(decoder.end(), specific.begin(), specific.end());
    Bytes stream = {0, 1, streamFlags};
    // This flag announces two more bytes before the decoder configuration. A parser that ignores
    // it would look for tag 4 two bytes too early.
    if (streamFlags & 0x80) stream.insert(stream.end(), {0, 2});
    stream.push_back(4);
    // The high bit says that another length byte follows and the other seven bits are zero, so
    // 0x80, 17 still means 17.
    stream.push_back(0x80); // a length written in two bytes
    stream.push_back(static_cast<std::uint8_t>(decoder.size()));
    stream.insert(stream.end(), decoder.begin(), decoder.end());
    stream.insert(stream.end(), {6, 1, 2});
    // Four bytes of version and flags come before tag 3. With two bytes of specific info the
    // decoder part is 5 + 8 + 2 + 2 = 17 bytes and the stream 3 + 3 + 17 + 3 = 26, or 28 with the
    // optional bytes, which fits the one-byte length.
    return box("esds", concat({Bytes(4, 0), Bytes{3, static_cast<std::uint8_t>(stream.size())}, stream}));
}

// The stream of a file with the given sample-entry code.
MoviePeers::Stream stream(const std::filesystem::path& file, const std::string& codec) {
    // Takes the first match. Throwing on a missing codec makes the test fail with a clear message
    // instead of comparing empty streams.
    for (const MoviePeers::Stream& s : MoviePeers::streams(file))
        if (s.codec == codec) return s;
    throw std::runtime_error("no " + codec + " stream in " + file.string());
}

} // namespace

TEST(ClipJoin, IncompatibilityMessages) {
    const Track video = track(Track::Kind::video, "avc1");
    const Track sound = track(Track::Kind::audio, "mp4a");
    Track hevc = track(Track::Kind::video, "hev1");
    Track small = video;
    small.width = 3840;
    small.height = 2160;
    Track otherRate = video;
    otherRate.timescale = 25;
    Track otherSettings = video;
    // Byte 40 lies in the fixed part of a video entry and byte 33 in that of a sound entry, so
    // neither change can be taken for a child box that may be ignored.
    otherSettings.sampleEntry[40] = 1;
    Track otherSound = sound;
    otherSound.sampleEntry[33] = 2;

    // Clips are compared with the first one, and the first problem found is the one reported:
    // C3.MP4 lacks sound as well, but its video format is named. The last case has the same tracks
    // in another order, which is no obstacle.
    const struct {
        std::vector<ClipJoin::Part> parts;
        std::optional<std::string> message;
    } cases[] = {
        {{}, "Joining needs at least two clips."},
        {{part("C1.MP4", {video})}, "Joining needs at least two clips."},
        {{part("C1.MP4", {sound}), part("C2.MP4", {video})}, "C1.MP4 has no video."},
        {{part("C1.MP4", {video}), part("C2.MP4", {sound})}, "C2.MP4 has no video."},
        {{part("C1.MP4", {video}), part("C2.MP4", {hevc})}, "C2.MP4 uses a different video format (HEVC instead of H.264)."},
        {{part("C1.MP4", {small}), part("C2.MP4", {video})},
         "C2.MP4 is 1920×1080, not 3840×2160. Only pieces of the same recording can be joined."},
        {{part("C1.MP4", {video}), part("C2.MP4", {otherRate})},
         "C2.MP4 was recorded with different settings, so it isn't part of the same recording."},
        {{part("C1.MP4", {video}), part("C2.MP4", {otherSettings})},
         "C2.MP4 was recorded with different settings, so it isn't part of the same recording."},
        {{part("C1.MP4", {video}), part("C2.MP4", {video, sound})}, "C2.MP4 has sound but the first clip doesn't."},
        {{part("C1.MP4", {video, sound}), part("C2.MP4", {video})}, "C2.MP4 has no sound but the first clip does."},
        {{part("C1.MP4", {video, sound}), part("C2.MP4", {video, otherSound})}, "C2.MP4 records sound with different settings."},
        {{part("a/C1.MP4", {video, sound}), part("b/C2.MP4", {video, sound}), part("C3.MP4", {hevc})},
         "C3.MP4 uses a different video format (HEVC instead of H.264)."},
        {{part("C1.MP4", {video, sound}), part("C2.MP4", {sound, video})}, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ClipJoin::incompatibility(c.parts), c.message) << c.message.value_or("none");
}

TEST(ClipJoin, EssentialConfigurationIgnoresBitRates) {
    const Movie movie = read(MovieClips::clip("h264-aac.mp4"));
    const Bytes avc1 = movie.videoTrack()->sampleEntry;
    const Bytes mp4a = movie.audioTrack()->sampleEntry;
    // The fixed part of a video entry ends at byte 86; the child boxes from there on are kept as
    // they are, and only a bit rate box is added.
    const Bytes avcC(avc1.begin() + 86, avc1.end());
    const Bytes btrt = box("btrt", Bytes(12, 7));
    const Bytes withBitRate = withChildren(avc1, 86, concat({avcC, btrt}));
    EXPECT_NE(withBitRate, avc1);
    EXPECT_EQ(ClipJoin::essentialConfig(withBitRate, Track::Kind::video), ClipJoin::essentialConfig(avc1, Track::Kind::video));
    // Entries of other kinds are not taken apart, so there the added bit rate box does count as a
    // difference.
    EXPECT_NE(ClipJoin::essentialConfig(withBitRate, Track::Kind::other), ClipJoin::essentialConfig(avc1, Track::Kind::other));

    const Bytes specific = {0x11, 0x90};
    // `slow` and `fast` differ in bit rate, buffer size and the optional stream field, none of
    // which changes how the sound is decoded. `stereo` differs in the last byte of its specific
    // info, which does.
    const Bytes slow = withChildren(mp4a, 36, esds(0x40, 64000, 100, specific));
    const Bytes fast = withChildren(mp4a, 36, esds(0x40, 320000, 9000, specific, 0x80));
    const Bytes stereo = withChildren(mp4a, 36, esds(0x40, 64000, 100, {0x11, 0x88}));
    // What remains is the object type, the byte after it with its lowest bit cleared (0x15 becomes
    // 0x14) and the specific info.
    EXPECT_EQ(ClipJoin::esdsEssentials(esds(0x40, 320000, 9000, specific, 0x80)), (Bytes{0x40, 0x14, 0x11, 0x90}));
    EXPECT_EQ(ClipJoin::essentialConfig(slow, Track::Kind::audio), ClipJoin::essentialConfig(fast, Track::Kind::audio));
    EXPECT_NE(ClipJoin::essentialConfig(slow, Track::Kind::audio), ClipJoin::essentialConfig(stereo, Track::Kind::audio));
    EXPECT_EQ(ClipJoin::esdsEssentials(esds(0x40, 1, 2, specific)), (Bytes{0x40, 0x14, 0x11, 0x90}));

    // QuickTime describes AAC inside a "wave" box of a version 1 sound description.
    const Bytes quickTime = read(MovieClips::actionCamera()[0]).audioTrack()->sampleEntry;
    // The version sits at byte 16, and version 1 adds 16 bytes to the fixed part. That is why the
    // children start at 52 below and not at 36; the assertion keeps the test from cutting the
    // entry at a wrong place.
    ASSERT_EQ(be16(quickTime, 16), 1);
    const auto wave = [&](const Bytes& descriptor) {
        // The descriptor sits one level deeper here, between other boxes and before a closing box
        // of 8 bytes whose type is zero.
        return withChildren(quickTime, 52, box("wave", concat({box("frma", text("mp4a")), box("mp4a", Bytes(4, 0)),
                                                               descriptor, Bytes{0, 0, 0, 8, 0, 0, 0, 0}})));
    };
    EXPECT_EQ(ClipJoin::essentialConfig(wave(esds(0x40, 64000, 100, specific)), Track::Kind::audio),
              ClipJoin::essentialConfig(wave(esds(0x40, 320000, 9000, specific, 0x80)), Track::Kind::audio));
    EXPECT_NE(ClipJoin::essentialConfig(wave(esds(0x40, 64000, 100, specific)), Track::Kind::audio),
              ClipJoin::essentialConfig(wave(esds(0x40, 64000, 100, {0x11, 0x88})), Track::Kind::audio));

    // Each of these stops the parser at another point: no room for the descriptors, tag 4 where
    // tag 3 must come, a length of 127 with no bytes behind it, and a stream that ends after its
    // three fixed bytes. The answer is empty each time, not an exception.
    const struct {
        const char* name;
        Bytes box;
    } unreadable[] = {
        {"too short", Bytes(12, 0)},
        {"not a stream descriptor", box("esds", concat({Bytes(4, 0), Bytes{4, 13}, Bytes(13, 0)}))},
        {"length past the end", box("esds", concat({Bytes(4, 0), Bytes{3, 0x80, 0x80, 0x80, 0x7F}}))},
        {"no decoder configuration", box("esds", concat({Bytes(4, 0), Bytes{3, 3, 0, 1, 0}}))},
    };
    for (const auto& c : unreadable) EXPECT_EQ(ClipJoin::esdsEssentials(c.box), std::nullopt) << c.name;

    // Entries too short for their fixed part, and children that overrun the entry, are compared as they are.
    EXPECT_EQ(ClipJoin::essentialConfig(Bytes(40, 1), Track::Kind::video), Bytes(40, 1));
    // The child claims 50 bytes where only 8 remain. The result starts at byte 4, leaving out the
    // entry's own size.
    const Bytes overrun = concat({Bytes(36, 0), Bytes{0, 0, 0, 50}, text("esds")});
    EXPECT_EQ(ClipJoin::essentialConfig(overrun, Track::Kind::audio), Bytes(overrun.begin() + 4, overrun.end()));
    // Seven bytes are too few for a box header and are dropped, which leaves 36 - 4 = 32 bytes of
    // the fixed part.
    EXPECT_EQ(ClipJoin::essentialConfig(concat({Bytes(36, 0), Bytes(7, 1)}), Track::Kind::audio), Bytes(32, 0));
}

TEST(ClipJoin, PlanCopiesEachClipAsOneStretch) {
    // Two samples lie back to back, each with half of the bytes, so the media of a clip is one
    // stretch from `offset` to `offset + size`; `size` has to be even.
    const auto clip = [](const char* name, std::uint64_t offset, std::uint32_t size) {
        return part(name, {track(Track::Kind::video, "avc1", {{offset, size / 2, 20}, {offset + size / 2, size / 2, 20}})});
    };
    const ClipJoin::Plan plan = ClipJoin::plan({clip("1.MP4", 100, 10), clip("2.MP4", 50, 20), clip("3.MP4", 0, 30)});
    EXPECT_EQ(plan.ranges, (std::vector<ByteRange>{{100, 110}, {50, 70}, {0, 30}}));
    // Offsets count from the start of the joined media. The clips begin at 0, 10 and 10 + 20 = 30,
    // and the last sample lies half a clip further, at 30 + 15 = 45.
    const std::vector<Sample>& samples = plan.movie.tracks.at(0).samples;
    ASSERT_EQ(samples.size(), 6u);
    EXPECT_EQ(samples[0].offset, 0u);
    EXPECT_EQ(samples[2].offset, 10u);
    EXPECT_EQ(samples[4].offset, 30u);
    EXPECT_EQ(samples[5].offset, 45u);
    const ClipJoin::Result summary = ClipJoin::summary({clip("1.MP4", 100, 10), clip("2.MP4", 50, 20), clip("3.MP4", 0, 30)});
    EXPECT_EQ(summary.bytes, 60u);
    EXPECT_EQ(summary.parts, 3);
    EXPECT_EQ(summary.videoFrames, 6);
    EXPECT_DOUBLE_EQ(summary.seconds, 6 * 20 / 600.0);

    EXPECT_EQ(failure([] { ClipJoin::summary({}); }), "Joining needs at least two clips.");
}

TEST(ClipJoin, TracksAreMatchedOneToOne) {
    const Sample sample{0, 10, 20};
    const Track video = track(Track::Kind::video, "avc1", {sample}, 1);
    const Track sound = track(Track::Kind::audio, "mp4a", {sample}, 2);
    const Track secondSound = track(Track::Kind::audio, "mp4a", {sample}, 3);
    const Track timecode = track(Track::Kind::other, "tmcd", {sample}, 4);
    const Track secondTimecode = track(Track::Kind::other, "tmcd", {sample}, 5);

    // Only tracks besides the video and the sound count as extra, so the timecode track is the one
    // that is kept.
    const ClipJoin::Result kept = ClipJoin::summary({part("1", {video, sound, timecode}), part("2", {video, sound, timecode})});
    EXPECT_EQ(kept.extraTracksKept, 1);
    EXPECT_EQ(kept.extraTracksDropped, 0);
    EXPECT_TRUE(kept.leftOut.empty());

    const ClipJoin::Result dropped = ClipJoin::summary({part("1", {video, sound, timecode}), part("2", {video, sound})});
    EXPECT_EQ(dropped.extraTracksKept, 0);
    EXPECT_EQ(dropped.extraTracksDropped, 1);
    // An entry names the clip by its index from 0, then the track ID and its kind.
    EXPECT_EQ(dropped.leftOut, (std::vector<ClipJoin::LeftOutTrack>{{0, 4, Track::Kind::other}}));

    // A second sound track is left out and reported; the later clip's second timecode track has no partner.
    const ClipJoin::Plan plan = ClipJoin::plan({part("1", {video, sound, secondSound, timecode, secondTimecode}),
                                                part("2", {video, timecode, sound})});
    // Video, first sound and first timecode remain. The clips list them in different orders, so
    // matching can't rely on position, and the joined track keeps the ID it has in the first clip.
    ASSERT_EQ(plan.movie.tracks.size(), 3u);
    EXPECT_EQ(plan.movie.tracks[2].trackID, 4u);
    EXPECT_EQ(plan.movie.tracks[2].samples.size(), 2u);
    EXPECT_EQ(plan.kept, 1);
    // The count is 1 although `leftOut` lists two tracks, so the length of that list can't replace
    // it.
    EXPECT_EQ(plan.dropped, 1);
    EXPECT_EQ(plan.leftOut, (std::vector<ClipJoin::LeftOutTrack>{{0, 3, Track::Kind::audio}, {0, 5, Track::Kind::other}}));
}

// Chapters of one recording join into a clip that plays every packet of both, in order.
TEST(ClipJoin, JoinsChaptersIntoOneRecording) {
    for (const std::string kind : {"mp4", "mov"}) {
        const std::vector<std::filesystem::path>& chapters = MovieClips::chapters(kind);
        // Kept to show at the end that joining left the source files as they were.
        const Bytes first = TestSupport::fileBytes(chapters[0]), second = TestSupport::fileBytes(chapters[1]);
        const std::vector<ClipJoin::Part> parts = partsOf(chapters);
        ASSERT_EQ(ClipJoin::incompatibility(parts), std::nullopt);
        const std::filesystem::path joined = MovieClips::scratch() / "joined.mp4";
        std::vector<double> progress;
        const ClipJoin::Result result = ClipJoin::join(parts, joined, [&](double p) { progress.push_back(p); });

        // The summary is worked out without writing a file, so it has to predict exactly what the
        // join reports.
        EXPECT_EQ(result, ClipJoin::summary(parts));
        EXPECT_EQ(result.parts, 2);
        EXPECT_EQ(result.videoFrames, 50);
        EXPECT_EQ(result.extraTracksKept, kind == "mov" ? 1 : 0);
        EXPECT_EQ(result.bytes, parts[0].movie.mediaRange().length() + parts[1].movie.mediaRange().length());
        // The segment muxer puts sound from before the cut into the second chapter, which runs on past its video.
        EXPECT_NEAR(result.seconds, 2.0, 0.07);
        // back() on an empty vector is undefined, so the test stops here if no progress came in.
        ASSERT_FALSE(progress.empty());
        EXPECT_EQ(progress.back(), 1.0);

        EXPECT_EQ(MoviePeers::decodingErrors(joined), "") << kind;
        const auto a = MoviePeers::streams(chapters[0]), b = MoviePeers::streams(chapters[1]), j = MoviePeers::streams(joined);
        for (const std::string type : {"video", "audio"}) {
            const MoviePeers::Stream one = MoviePeers::first(a, type), two = MoviePeers::first(b, type),
                                     all = MoviePeers::first(j, type);
            EXPECT_EQ(all.packets, one.packets + two.packets) << kind << " " << type;
            // AAC takes up the second chapter where its video does; PCM sound keeps the length its bytes give it.
            // ffmpeg shortens the last sound packet of a chapter by its edit; the joined clip keeps only the first edit.
            const double firstChapter =
                type == "audio" && kind == "mp4" ? MoviePeers::first(a, "video").packetSeconds : one.packetSeconds;
            // Sound may be off by one AAC packet, 1024 / 48000 or about 0.021 seconds; video has
            // to match almost exactly.
            EXPECT_NEAR(all.packetSeconds, firstChapter + two.packetSeconds, type == "audio" ? 1024 / 48000.0 : 1e-9)
                << kind << " " << type;
            // Equal lists of hashes show that packets were copied unchanged, with none lost,
            // repeated or moved across the cut.
            std::vector<std::string> hashes = one.hashes;
            hashes.insert(hashes.end(), two.hashes.begin(), two.hashes.end());
            EXPECT_EQ(all.hashes, hashes) << kind << " " << type;
        }
        EXPECT_EQ(TestSupport::fileBytes(chapters[0]), first);
        EXPECT_EQ(TestSupport::fileBytes(chapters[1]), second);
    }
}

TEST(ClipJoin, RefusalsWriteNothing) {
    // The same folder serves the whole test, so finding it empty at the end covers each of the
    // refusals.
    const std::filesystem::path folder = MovieClips::scratch();
    const std::vector<ClipJoin::Part> mixed = partsOf({MovieClips::clip("h264-aac.mp4"), MovieClips::clip("hevc-aac.mp4")});
    EXPECT_EQ(failure([&] { ClipJoin::join(mixed, folder / "out.mp4"); }),
              "hevc-aac.mp4 uses a different video format (HEVC instead of H.264).");

    std::vector<ClipJoin::Part> gone = partsOf(MovieClips::chapters("mp4"));
    // The movie was parsed before the path changed, so the parts still fit together and the join
    // fails only when it needs the missing file.
    gone[1].url = folder / "gone.MP4";
    EXPECT_THROW(ClipJoin::join(gone, folder / "out.mp4"), ByteKit::DeviceError);

    const std::vector<ClipJoin::Part> parts = partsOf(MovieClips::chapters("mp4"));
    const Bytes before = TestSupport::fileBytes(parts[1].url);
    // The target is also a source. Writing to it would destroy media that still has to be copied,
    // so the join must refuse before it touches the file.
    EXPECT_THROW(ClipJoin::join(parts, parts[1].url), MediaError);
    EXPECT_EQ(TestSupport::fileBytes(parts[1].url), before);
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

TEST(ClipJoin, SeamAcrossTheFirstCut) {
    const std::vector<ClipJoin::Part> parts = partsOf(MovieClips::chapters("mp4"));
    const std::filesystem::path folder = MovieClips::scratch();
    ClipJoin::writeSeam(parts, 0.5, 0.5, folder / "seam.mp4");
    EXPECT_EQ(MoviePeers::decodingErrors(folder / "seam.mp4"), "");
    // The first chapter's only keyframe is its first picture; the second adds its first half second.
    const Movie seam = read(folder / "seam.mp4");
    // At 25 pictures a second, half a second is 12.5 pictures, and the one under way counts, which
    // makes 13. The first chapter gives its full 25, since the half second before the cut can't be
    // decoded without the keyframe.
    EXPECT_EQ(seam.videoTrack()->samples.size(), 25u + 13u);
    EXPECT_EQ(seam.videoTrack()->startDelay, 0u);

    // Asking for more time than the first chapter has starts at its beginning, and zero seconds
    // after the cut add no picture from the second.
    ClipJoin::writeSeam(parts, 5, 0, folder / "start.mp4");
    EXPECT_EQ(read(folder / "start.mp4").videoTrack()->samples.size(), 25u);

    // The last value marks the sample as not being a keyframe; `key` leaves it out and gets the
    // default.
    Track notKey = track(Track::Kind::video, "avc1", {{0, 10, 20, 0, false}});
    const Track key = track(Track::Kind::video, "avc1", {{0, 10, 20}});
    EXPECT_EQ(failure([&] { ClipJoin::writeSeam({part("1", {key}), part("2", {notKey})}, 1, 0, folder / "x.mp4"); }),
              MediaError::malformed("the second part doesn't start on a keyframe").what());
    EXPECT_EQ(failure([&] { ClipJoin::writeSeam({part("1", {key})}, 1, 1, folder / "x.mp4"); }),
              "Joining needs at least two clips.");
}


// Action camera chapters copied into QuickTime files by ffmpeg: sound described inside "wave" boxes with bit
// rates of their own, timecode and telemetry tracks that take up each chapter where its video starts, and a
// data track without a sample description, which the joined clip leaves out.
TEST(ClipJoin, JoinsActionCameraChapters) {
    const std::vector<std::filesystem::path>& chapters = MovieClips::actionCamera();
    const std::vector<ClipJoin::Part> parts = partsOf(chapters);
    ASSERT_EQ(ClipJoin::incompatibility(parts), std::nullopt);
    const std::filesystem::path joined = MovieClips::scratch() / "joined.mov";
    const ClipJoin::Result result = ClipJoin::join(parts, joined);
    EXPECT_EQ(result.extraTracksKept, 2);
    EXPECT_EQ(result.extraTracksDropped, 1);
    // The track is missing from the result for both clips, so each clip has an entry here, while
    // the dropped count above stays at 1.
    EXPECT_EQ(result.leftOut, (std::vector<ClipJoin::LeftOutTrack>{{0, 5, Track::Kind::other}, {1, 5, Track::Kind::other}}));

    EXPECT_EQ(MoviePeers::decodingErrors(joined), "");
    std::vector<std::string> codecs;
    for (const MoviePeers::Stream& s : MoviePeers::streams(joined)) codecs.push_back(s.codec);
    // The order matters as well: the joined file lists its tracks as the first chapter does,
    // without the one left out.
    EXPECT_EQ(codecs, (std::vector<std::string>{"avc1", "mp4a", "tmcd", "gpmd"}));
    // The length of the first chapter's video is where the second chapter has to begin, for each
    // of the tracks.
    const double seam = stream(chapters[0], "avc1").packetSeconds;
    for (const std::string codec : {"avc1", "mp4a", "tmcd", "gpmd"}) {
        const MoviePeers::Stream one = stream(chapters[0], codec), two = stream(chapters[1], codec),
                                 all = stream(joined, codec);
        std::vector<std::string> hashes = one.hashes;
        hashes.insert(hashes.end(), two.hashes.begin(), two.hashes.end());
        EXPECT_EQ(all.hashes, hashes) << codec;
        // The index used below is the number of packets in the first chapter, which is valid only
        // if the second chapter's packets are there too.
        ASSERT_EQ(all.starts.size(), hashes.size()) << codec;
        // AAC's last packet of the first chapter starts a little after the seam and keeps a moment of its own.
        const double late = codec == "mp4a" ? 130 / 48000.0 : 1e-9;
        // Compares the start of the second chapter's first packet with the track's own first
        // packet, so a track that doesn't begin at zero is still measured correctly. The allowance
        // for AAC is 130 / 48000, just under 3 milliseconds.
        EXPECT_NEAR(all.starts[one.starts.size()] - all.starts[0], seam, late) << codec;
    }
    // The telemetry lasts until the seam plus its own length in the second chapter, whatever
    // length it had in the first.
    EXPECT_NEAR(stream(joined, "gpmd").packetSeconds, seam + stream(chapters[1], "gpmd").packetSeconds, 1e-9);
}
