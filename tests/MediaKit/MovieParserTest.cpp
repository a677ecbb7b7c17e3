/*
 * Checks the movie parser against hand-made files whose expected values can be worked out byte by
 * byte, then against clips that ffmpeg wrote. A TrackBoxes value names what is unusual about a
 * track, trak() turns it into box bytes, and parseMovie() puts those in a movie box behind a file
 * type box and parses the result from memory. The cases cover the file layout, movie and track
 * headers, edit lists, damaged or oversized boxes and failing reads; for the ffmpeg clip,
 * ffprobe's packet counts are the reference.
 */
#include "ByteKit/DeviceError.h"
#include "MediaKit/MediaError.h"
#include "MediaKit/MovieParser.h"
#include "MovieBuilding.h"
#include "MovieClips.h"
#include "MoviePeers.h"
#include "support/PaddedSource.h"

#include <gtest/gtest.h>

using namespace MediaKit;
using namespace MovieBuilding;

namespace {

// What trak() builds, with defaults that make a complete video track. Tests fill it with
// designated initializers, which must follow declaration order, so moving a field can stop them
// compiling.
struct TrackBoxes {
    bool header = true;
    std::uint8_t headerVersion = 0;
    std::uint32_t id = 1;
    double width = 0;
    double height = 0;
    std::uint32_t timescale = 600;
    FourCC handler = "vide";
    // A whole "elst" box; when empty, trak() writes no "edts" box at all.
    Bytes edits{};
    Bytes mediaHeader{};
    bool tables = true;
};

Bytes trackHeader(const TrackBoxes& t) {
    BoxWriter out;
    out.fullBox("tkhd", t.headerVersion, 7, [&](BoxWriter& b) {
        // Version 1 stores times and duration in 64 bits, so they take 16 and 8 bytes instead of 8
        // and 4, which shifts the fields after them.
        const int wide = t.headerVersion == 1 ? 2 : 1;
        b.zeros(4 * 2 * static_cast<std::size_t>(wide)); // creation, modification
        b.u32(t.id);
        b.u32(0);
        b.zeros(4 * static_cast<std::size_t>(wide)); // duration
        b.zeros(8);
        b.u16(static_cast<std::uint16_t>(-1)); // layer
        b.u16(2);                              // alternate group
        b.u16(0x0100);                         // volume
        b.u16(0);
        // A quarter turn instead of the identity, so a parser that fell back to a default matrix
        // would be caught. In the first two columns 0x10000 is 1 (16.16 fixed point); in the last,
        // 0x40000000 is 1 (2.30).
        for (const std::int32_t value : {0, 0x10000, 0, -0x10000, 0, 0, 0, 0, 0x40000000})
            b.u32(static_cast<std::uint32_t>(value));
        // Width and height are 16.16 fixed point: 1.5 becomes 98304, or 0x18000.
        b.u32(static_cast<std::uint32_t>(t.width * 65536));
        b.u32(static_cast<std::uint32_t>(t.height * 65536));
    });
    return out.data;
}

Bytes trak(const TrackBoxes& t) {
    const Bytes mdhd = words("mdhd", {0, 0, t.timescale, 0, 0x15C70000});
    const Bytes hdlr = words("hdlr", {0, t.handler.value, 0, 0, 0, 0});
    // Two samples of 10 bytes in one chunk at offset 100, so they lie at 100 and 110. There is no
    // "stts" box, and the tests expect a duration of 1 for each.
    const Bytes stbl = t.tables ? box("stbl", concat({words("stsz", {10, 2}), words("stco", {1, 100}),
                                                      words("stsc", {1, 1, 2, 1})}))
                                : Bytes();
    const Bytes minf = box("minf", concat({t.mediaHeader, stbl}));
    return box("trak", concat({t.header ? trackHeader(t) : Bytes(), t.edits.empty() ? Bytes() : box("edts", t.edits),
                               box("mdia", concat({mdhd, hdlr, minf}))}));
}

const Bytes fileType = box("ftyp", concat({text("isom"), {0, 0, 2, 0}, text("isom")}));

Movie parse(const Bytes& file) { return MovieParser::parse(BoxReader(memory(file))); }

Movie parseMovie(const Bytes& moovPayload) { return parse(concat({fileType, box("moov", moovPayload)})); }

} // namespace

// The file type box is 20 bytes and the media box 28, so the first movie box starts at 48. The
// second movie box, 9 bytes long, counts towards the file size but must not replace the first.
TEST(MovieParserLayout, FindsTheTopLevelBoxes) {
    const Bytes moov = box("moov", {});
    const Bytes mdat = box("mdat", Bytes(20, 1));
    const FileLayout layout = MovieParser::layout(BoxReader(memory(concat({fileType, mdat, moov, box("moov", {1})}))));
    ASSERT_TRUE(layout.ftyp);
    EXPECT_EQ(layout.ftyp->offset, 0u);
    ASSERT_TRUE(layout.moov);
    EXPECT_EQ(layout.moov->offset, fileType.size() + mdat.size());
    ASSERT_EQ(layout.mdats.size(), 1u);
    EXPECT_EQ(layout.mdats[0].payloadOffset(), fileType.size() + 8);
    EXPECT_EQ(layout.fileSize, fileType.size() + mdat.size() + moov.size() + 9);

    // A cut-off movie box counts as none; a cut-off media-data box is listed.
    Bytes cut = concat({fileType, box("moov", Bytes(100, 0))});
    cut.resize(cut.size() - 10);
    EXPECT_FALSE(MovieParser::layout(BoxReader(memory(cut))).moov);
    Bytes cutMedia = concat({fileType, box("mdat", Bytes(100, 0))});
    cutMedia.resize(cutMedia.size() - 10);
    const FileLayout partial = MovieParser::layout(BoxReader(memory(cutMedia)));
    ASSERT_EQ(partial.mdats.size(), 1u);
    EXPECT_TRUE(partial.mdats[0].truncated);
}

// An "ftyp" or "mdat" box is enough for a file to count as a movie, and the complaint is then
// about the missing index. In the last case the header claims 256 bytes and nothing follows it.
// Expected texts come from MediaError itself, so rewording them there does not break the table.
TEST(MovieParserLayout, WhatIsNotAMovie) {
    const std::string notAMovie = MediaError::notAMovie().what();
    const std::string missing = MediaError::malformed("its index (moov) is missing").what();
    const struct {
        const char* name;
        Bytes file;
        std::string error;
    } cases[] = {
        {"empty", {}, notAMovie},
        {"text", text("Dear diary, today I filmed nothing."), notAMovie},
        {"boxes of other kinds", concat({box("free", {}), box("skip", {})}), notAMovie},
        {"a lone mdat", box("mdat", Bytes(8, 0)), missing},
        {"any ftyp", box("ftyp", text("qt  ")), missing},
        {"ftyp and a cut-off moov", concat({fileType, Bytes{0, 0, 1, 0, 'm', 'o', 'o', 'v'}}), missing},
    };
    for (const auto& c : cases) EXPECT_EQ(failure([&] { parse(c.file); }), c.error) << c.name;
}

TEST(MovieParser, MovieHeader) {
    const Movie defaults = parseMovie({});
    EXPECT_EQ(defaults.timescale, 600u);
    EXPECT_EQ(defaults.creationTime, 0u);
    EXPECT_TRUE(defaults.tracks.empty());
    EXPECT_EQ(defaults.fileType, fileType);
    EXPECT_FALSE(defaults.userData);

    // 3,000,000,000 does not fit a signed 32-bit number, so it shows that the time is read as
    // unsigned.
    const Movie v0 = parseMovie(words("mvhd", {3'000'000'000u, 1, 90000, 0}));
    EXPECT_EQ(v0.creationTime, 3'000'000'000u);
    EXPECT_EQ(v0.timescale, 90000u);
    // In version 1 the words 1 and 0 form one 64-bit creation time, 2^32; the modification time
    // takes two more before the timescale 1000.
    const Movie v1 = parseMovie(words("mvhd", {1, 0, 0, 0, 1000, 0, 0}, 1));
    EXPECT_EQ(v1.creationTime, 1ull << 32);
    EXPECT_EQ(v1.timescale, 1000u);
    // The later header wins; one too short for its fields is passed over.
    EXPECT_EQ(parseMovie(concat({words("mvhd", {0, 0, 90000}), words("mvhd", {0, 0, 1000})})).timescale, 1000u);
    EXPECT_EQ(parseMovie(words("mvhd", {0, 0})).timescale, 600u);

    // The hex escape ends at "x", which is no hex digit; a letter from a to f there would become
    // part of it.
    const Bytes udta = box("udta", concat({box("\xA9xyz", Bytes(50, 'x'))}));
    EXPECT_EQ(parseMovie(concat({box("udta", {1}), udta})).userData, udta);
}

TEST(MovieParser, TrackHeadersAndHandlers) {
    for (const std::uint8_t version : {0, 1}) {
        const Movie movie = parseMovie(trak({.headerVersion = version, .id = 7, .width = 1920, .height = 1080}));
        ASSERT_EQ(movie.tracks.size(), 1u);
        const Track& track = movie.tracks[0];
        EXPECT_EQ(track.trackID, 7u);
        EXPECT_EQ(track.width, 1920);
        EXPECT_EQ(track.height, 1080);
        EXPECT_EQ(track.timescale, 600u);
        EXPECT_EQ(track.language, 0x15C7);
        ASSERT_TRUE(track.presentation) << int(version);
        EXPECT_EQ(track.presentation->flags, 7u);
        EXPECT_EQ(track.presentation->layer, -1);
        EXPECT_EQ(track.presentation->alternateGroup, 2);
        EXPECT_EQ(track.presentation->volume, 0x0100);
        EXPECT_EQ(track.presentation->matrix, (std::array<std::int32_t, 9>{0, 0x10000, 0, -0x10000, 0, 0, 0, 0, 0x40000000}));
    }
    EXPECT_EQ(parseMovie(trak({.width = 1.5})).tracks[0].width, 1.5);

    const struct {
        FourCC handler;
        Track::Kind kind;
    } handlers[] = {{"vide", Track::Kind::video}, {"soun", Track::Kind::audio}, {"tmcd", Track::Kind::other},
                    {"meta", Track::Kind::other}};
    for (const auto& h : handlers) {
        const Track track = parseMovie(trak({.handler = h.handler})).tracks.at(0);
        EXPECT_EQ(track.kind, h.kind) << h.handler.description();
        EXPECT_EQ(track.handler, h.handler);
    }
}

TEST(MovieParser, TracksMissingAHeaderAreLeftOut) {
    // Track 2 has no track header and track 3 no sample tables; both are dropped without an error,
    // and the others keep their order.
    const Movie movie = parseMovie(concat({trak({.id = 1}), trak({.header = false, .id = 2}), trak({.id = 3, .tables = false}),
                                           trak({.id = 4, .handler = "soun"})}));
    ASSERT_EQ(movie.tracks.size(), 2u);
    EXPECT_EQ(movie.tracks[0].trackID, 1u);
    EXPECT_EQ(movie.tracks[1].trackID, 4u);
    EXPECT_EQ(movie.tracks[0].samples, (std::vector<Sample>{{100, 10, 1}, {110, 10, 1}}));
}

// Entries hold a duration, a media time and a rate, and a media time of -1 marks an empty edit.
// Empty edits before the first real one add up to the start delay (500 + 700 = 1200), and that
// real edit gives the media start; entries after it change nothing. If the count is larger than
// the box can hold, the entries that are there still apply.
TEST(MovieParser, EditLists) {
    const auto minus = [](std::int32_t v) { return static_cast<std::uint32_t>(v); };
    const struct {
        const char* name;
        Bytes elst;
        std::int64_t mediaStart;
        std::uint64_t startDelay;
    } cases[] = {
        {"delay then media", words("elst", {2, 1000, minus(-1), 0x10000, 5000, 2002, 0x10000}), 2002, 1000},
        {"starts at 0", words("elst", {1, 5000, 0, 0x10000}), 0, 0},
        {"only empty edits", words("elst", {2, 500, minus(-1), 0x10000, 700, minus(-1), 0x10000}), 0, 1200},
        {"later entries not looked at", words("elst", {3, 10, 5, 0x10000, 20, minus(-1), 0, 30, 9, 0}), 5, 0},
        {"claims more than it holds", words("elst", {3, 100, minus(-1), 0x10000}), 0, 100},
        {"version 1", words("elst", {2, 0, 300, 0xFFFFFFFF, 0xFFFFFFFF, 0x10000, 0, 10, 0, 4, 0x10000}, 1), 4, 300},
        {"too short", box("elst", {0, 0, 0}), 0, 0},
    };
    for (const auto& c : cases) {
        const Track track = parseMovie(trak({.edits = c.elst})).tracks.at(0);
        EXPECT_EQ(track.mediaStart, c.mediaStart) << c.name;
        EXPECT_EQ(track.startDelay, c.startDelay) << c.name;
    }
    // Added in 64 bits, the durations 2^64 - 1 and 2 would wrap round to a delay of 1, so an error
    // is expected instead of a small, plausible number.
    const Bytes endless =
        words("elst", {2, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0, 0, 2, 0xFFFFFFFF, 0xFFFFFFFF, 0}, 1);
    EXPECT_THROW(parseMovie(trak({.edits = endless})), MediaError);
}

TEST(MovieParser, MediaInformationHeaderIsKeptWhole) {
    const Bytes gmhd = box("gmhd", box("gmin", Bytes(16, 3)));
    EXPECT_EQ(parseMovie(trak({.handler = "tmcd", .mediaHeader = gmhd})).tracks.at(0).mediaHeader, gmhd);
    EXPECT_FALSE(parseMovie(trak({})).tracks.at(0).mediaHeader);
}

// The damaged box gives a size of 3, less than its own 8-byte header, so the position of the next
// box cannot be known: track 1 stays and track 3 is lost.
TEST(MovieParser, DamageInsideTheMovieBoxLosesWhatFollows) {
    // A track box that overruns the movie box is read as far as the movie box reaches.
    const Bytes moov = box("moov", concat({trak({.id = 1}), Bytes{0, 0, 0, 3, 'b', 'a', 'd', '!'}, trak({.id = 3})}));
    EXPECT_EQ(parse(concat({fileType, moov})).tracks.size(), 1u);
}

TEST(MovieParser, ImplausibleAndFailingReadsAreErrors) {
    // An "mvhd" that claims 2^29 payload bytes inside a movie box of that size.
    const Bytes start = concat({fileType, Bytes{0x20, 0, 0, 16, 'm', 'o', 'o', 'v', 0x20, 0, 0, 8, 'm', 'v', 'h', 'd'}});
    // The source is made long enough for both claimed boxes, so neither counts as cut off and the
    // claimed size alone causes the error.
    const BoxReader huge(std::make_shared<TestSupport::PaddedSource>(start, start.size() + (1u << 29) + 16));
    EXPECT_EQ(failure([&] { MovieParser::parse(huge); }),
              MediaError::malformed("mvhd box is implausibly large").what());

    const Bytes file = concat({fileType, box("moov", trak({}))});
    const BoxReader failing(std::make_shared<TestSupport::PaddedSource>(file, file.size(), fileType.size() + 20));
    // A failed read has to surface as the device's own error and not be reported as a malformed
    // movie.
    EXPECT_THROW(MovieParser::parse(failing), ByteKit::DeviceError);
}

TEST(MovieParser, ReadsWhatFfmpegWrites) {
    const std::filesystem::path file = MovieClips::clip("h264-aac.mp4");
    const Movie movie = MovieClips::read(file);
    const std::vector<MoviePeers::Stream> streams = MoviePeers::streams(file);
    ASSERT_TRUE(movie.videoTrack() && movie.audioTrack());
    EXPECT_EQ(movie.videoTrack()->codec, FourCC("avc1"));
    EXPECT_EQ(movie.videoTrack()->width, 160);
    EXPECT_EQ(movie.videoTrack()->height, 120);
    EXPECT_EQ(movie.videoTrack()->samples.size(), static_cast<std::size_t>(MoviePeers::first(streams, "video").packets));
    EXPECT_EQ(movie.audioTrack()->codec, FourCC("mp4a"));
    EXPECT_EQ(movie.audioTrack()->samples.size(), static_cast<std::size_t>(MoviePeers::first(streams, "audio").packets));
    // One AAC frame lasts 1024 / 48000 = 0.021 seconds, so the tolerance covers sound that runs a
    // frame over.
    EXPECT_NEAR(movie.seconds(), 1.0, 0.03);

    // A fragmented movie keeps its samples in fragments its index does not list.
    const std::filesystem::path fragments = MovieClips::clip("fragmented.mp4");
    const Movie fragmented = MovieClips::read(fragments);
    ASSERT_TRUE(fragmented.videoTrack());
    EXPECT_TRUE(fragmented.videoTrack()->samples.empty());
}
