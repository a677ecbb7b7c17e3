/*
 * Builds small movies in memory, has MovieWriter turn them into a moov box and reads single fields
 * back at their byte offsets. videoTrack() and contiguous() supply a plain track that the tests
 * alter in one respect, moovOf() writes it, and payloadAt(), tableOf() and hasBox() find the box
 * to check. Payload offsets start after the box header, so a version and flags field takes the
 * first four bytes and the tables begin at 4.
 */
#include "MediaKit/BigEndian.h"
#include "MediaKit/MediaError.h"
#include "MediaKit/MovieWriter.h"
#include "MovieBuilding.h"

#include <gtest/gtest.h>

using namespace MediaKit;
using namespace MovieBuilding;

namespace {

// The payload of the first box along a path of types, each the first of its type among its parent's children.
Bytes payloadAt(const Bytes& data, std::initializer_list<FourCC> path, int trackIndex = 0) {
    // Goes down one level per type, starting from the top-level boxes. The result is empty when a
    // box on the path is missing, and the path must name at least one type.
    const BoxReader reader(memory(data));
    std::optional<Box> current;
    for (const FourCC type : path) {
        const std::vector<Box> boxes = current ? reader.children(*current) : reader.children(0, data.size());
        int skip = type == FourCC("trak") ? trackIndex : 0;
        // Cleared after its children were read, so that a missing box ends the walk instead of
        // leaving the parent to be returned.
        current.reset();
        for (const Box& b : boxes)
            if (b.type == type && skip-- == 0) {
                current = b;
                break;
            }
        if (!current) return {};
    }
    return reader.payload(*current);
}

// Tells a missing box from one with an empty payload, which payloadAt() can't.
bool hasBox(const Bytes& data, std::initializer_list<FourCC> path) {
    const BoxReader reader(memory(data));
    std::optional<Box> current;
    for (const FourCC type : path) {
        const std::vector<Box> boxes = current ? reader.children(*current) : reader.children(0, data.size());
        const auto found = std::find_if(boxes.begin(), boxes.end(), [&](const Box& b) { return b.type == type; });
        if (found == boxes.end()) return false;
        current = *found;
    }
    return true;
}

// Starts after the version and flags by default, so the first value of most tables here is their
// entry count. A remainder of fewer than 4 bytes is dropped.
std::vector<std::uint32_t> u32s(const Bytes& payload, std::size_t from = 4) {
    std::vector<std::uint32_t> values;
    for (std::size_t at = from; at + 4 <= payload.size(); at += 4) values.push_back(be32(payload, at));
    return values;
}

Track videoTrack(std::vector<Sample> samples, std::uint32_t timescale = 600) {
    return Track{.trackID = 1, .kind = Track::Kind::video, .timescale = timescale, .sampleEntry = box("avc1", Bytes(78, 0)),
                 .codec = "avc1", .samples = std::move(samples)};
}

// Each sample starts where the one before it ends: with the defaults at 40, 50, 60 and so on.
// Equal sizes and durations let the tables collapse to single entries.
std::vector<Sample> contiguous(std::size_t count, std::uint32_t size = 10, std::uint64_t from = 40) {
    std::vector<Sample> samples;
    for (std::size_t i = 0; i < count; ++i) samples.push_back({.offset = from + i * size, .size = size, .duration = 20});
    return samples;
}

Bytes moovOf(std::vector<Track> tracks, std::uint32_t timescale = 600) {
    Movie movie{.timescale = timescale};
    movie.tracks = std::move(tracks);
    return MovieWriter::moov(movie);
}

Bytes tableOf(const Bytes& moov, FourCC type) { return payloadAt(moov, {"moov", "trak", "mdia", "minf", "stbl", type}); }

} // namespace

TEST(MovieBoxes, EmptyMovie) {
    const Bytes moov = moovOf({});
    // 8 bytes of moov header and 120 of mvhd: its own 8-byte header and the 112 bytes of a version
    // 1 payload.
    ASSERT_EQ(moov.size(), 128u);
    const Bytes mvhd = payloadAt(moov, {"moov", "mvhd"});
    EXPECT_EQ(mvhd[0], 1);             // version
    EXPECT_EQ(be64(mvhd, 24), 0u);     // duration
    EXPECT_EQ(be32(mvhd, 108), 1u);    // next track ID
    EXPECT_EQ(be32(mvhd, 20), 600u);   // timescale
}

TEST(MovieBoxes, ChunksAreRunsOfFollowingSamples) {
    // An stsc entry is the first chunk, the samples per chunk and the description number. In the
    // first case 40 + 100 = 140 and 140 + 100 = 240, so the samples share a chunk; in the second
    // 140 isn't 200, so a new one starts. An stsz begins with the common size, or 0 when sizes
    // differ and are listed.
    const struct {
        const char* name;
        std::vector<Sample> samples;
        std::vector<std::uint32_t> stsc, stsz;
        std::vector<std::uint64_t> chunks;
    } cases[] = {
        {"one chunk", {{40, 100, 1}, {140, 100, 1}, {240, 50, 1}}, {1, 1, 3, 1}, {0, 3, 100, 100, 50}, {40}},
        {"two chunks", {{40, 100, 1}, {200, 100, 1}}, {1, 1, 1, 1}, {100, 2}, {40, 200}},
        {"no samples", {}, {0}, {0, 0}, {}},
    };
    for (const auto& c : cases) {
        const Bytes moov = moovOf({videoTrack(c.samples)});
        EXPECT_EQ(u32s(tableOf(moov, "stsc")), c.stsc) << c.name;
        EXPECT_EQ(u32s(tableOf(moov, "stsz")), c.stsz) << c.name;
        const Bytes co64 = tableOf(moov, "co64");
        ASSERT_EQ(be32(co64, 4), c.chunks.size()) << c.name;
        for (std::size_t i = 0; i < c.chunks.size(); ++i) EXPECT_EQ(be64(co64, 8 + 8 * i), c.chunks[i]) << c.name;
    }
    const Bytes many = moovOf({videoTrack(contiguous(10000))});
    // A chunk holds at most 4096 samples, so 10000 make chunks of 4096, 4096 and 1808. The second
    // is like the first and gets no stsc entry of its own.
    EXPECT_EQ(u32s(tableOf(many, "stsc")), (std::vector<std::uint32_t>{2, 1, 4096, 1, 3, 1808, 1}));
    EXPECT_EQ(be32(tableOf(many, "co64"), 4), 3u);
}

TEST(MovieBoxes, TimingTables) {
    std::vector<Sample> samples = contiguous(4);
    // Durations 1, 1, 2, 1 form three runs, written as count and duration: (2, 1), (1, 2), (1, 1).
    // Equal values that aren't neighbours stay apart.
    samples[0].duration = samples[1].duration = samples[3].duration = 1;
    samples[2].duration = 2;
    samples[1].compositionOffset = -5;
    const Bytes moov = moovOf({videoTrack(samples)});
    EXPECT_EQ(u32s(tableOf(moov, "stts")), (std::vector<std::uint32_t>{3, 2, 1, 1, 2, 1, 1}));
    const Bytes ctts = tableOf(moov, "ctts");
    // Version 1 makes the offsets signed, which −5 needs.
    EXPECT_EQ(ctts[0], 1);
    EXPECT_EQ(u32s(ctts), (std::vector<std::uint32_t>{3, 1, 0, 1, static_cast<std::uint32_t>(-5), 2, 0}));
    EXPECT_FALSE(hasBox(moovOf({videoTrack(contiguous(4))}), {"moov", "trak", "mdia", "minf", "stbl", "ctts"}));
}

TEST(MovieBoxes, SyncSamplesOnlyForVideoThatNeedsThem) {
    std::vector<Sample> sixty = contiguous(60);
    for (std::size_t i = 0; i < 60; ++i) sixty[i].isSync = i == 0 || i == 30;
    // Sample numbers in the table start at 1, so indexes 0 and 30 become 1 and 31.
    EXPECT_EQ(u32s(tableOf(moovOf({videoTrack(sixty)}), "stss")), (std::vector<std::uint32_t>{2, 1, 31}));

    std::vector<Sample> none = contiguous(3);
    for (Sample& s : none) s.isSync = false;
    // An empty table says that no sample is a sync sample. Leaving the box out would say the
    // opposite, that they all are, as in the next check.
    EXPECT_EQ(u32s(tableOf(moovOf({videoTrack(none)}), "stss")), (std::vector<std::uint32_t>{0}));
    EXPECT_FALSE(hasBox(moovOf({videoTrack(contiguous(3))}), {"moov", "trak", "mdia", "minf", "stbl", "stss"}));

    // The samples are still marked as not sync, so it is the kind of track that keeps the table
    // out.
    Track audio = videoTrack(none, 48000);
    audio.kind = Track::Kind::audio;
    const Bytes sound = moovOf({audio});
    EXPECT_FALSE(hasBox(sound, {"moov", "trak", "mdia", "minf", "stbl", "stss"}));
    EXPECT_FALSE(hasBox(sound, {"moov", "trak", "mdia", "minf", "stbl", "ctts"}));
    EXPECT_EQ(be16(payloadAt(sound, {"moov", "trak", "tkhd"}), 48), 0x0100); // volume
    EXPECT_TRUE(hasBox(sound, {"moov", "trak", "mdia", "minf", "smhd"}));
}

TEST(MovieBoxes, EditLists) {
    Track aac = videoTrack({{40, 10, 48000}}, 48000);
    aac.kind = Track::Kind::audio;
    EXPECT_FALSE(hasBox(moovOf({aac}), {"moov", "trak", "edts"}));

    aac.mediaStart = 1024;
    Bytes elst = payloadAt(moovOf({aac}), {"moov", "trak", "edts", "elst"});
    EXPECT_EQ(elst[0], 1);
    EXPECT_EQ(be32(elst, 4), 1u);
    EXPECT_EQ(be64(elst, 8), 587u); // 46,976 × 600 ÷ 48,000, rounded down
    EXPECT_EQ(be64(elst, 16), 1024u);
    EXPECT_EQ(be32(elst, 24), 0x00010000u);

    // The delay is in movie units and becomes an empty edit in front, so the media edit moves from
    // offset 8 to 28, one 20-byte entry later.
    aac.startDelay = 300;
    const Bytes delayed = moovOf({aac});
    elst = payloadAt(delayed, {"moov", "trak", "edts", "elst"});
    EXPECT_EQ(be32(elst, 4), 2u);
    EXPECT_EQ(be64(elst, 8), 300u);
    EXPECT_EQ(be64(elst, 16), UINT64_MAX); // media time −1
    EXPECT_EQ(be64(elst, 28), 587u);
    // The track and the movie last as long as their edits: the delay included.
    EXPECT_EQ(be64(payloadAt(delayed, {"moov", "trak", "tkhd"}), 28), 887u);
    EXPECT_EQ(be64(payloadAt(delayed, {"moov", "mvhd"}), 24), 887u);
}

// Reordered pictures are shown until the end of their presentation, not of their decoding.
TEST(MovieBoxes, EditsOfReorderedVideoShowEveryPicture) {
    std::vector<Sample> samples = contiguous(4);
    // Decoding starts at 0, 20, 40 and 60, so the latest picture is shown from 100 to 120. Less
    // the media start of 40 that leaves 80; counting to the end of decoding at 80 would leave only
    // 40.
    const std::int32_t shifts[] = {40, 80, 0, 40};
    for (std::size_t i = 0; i < 4; ++i) samples[i].compositionOffset = shifts[i];
    Track video = videoTrack(samples);
    video.mediaStart = 40;
    const Bytes elst = payloadAt(moovOf({video}), {"moov", "trak", "edts", "elst"});
    EXPECT_EQ(be64(elst, 8), 80u); // four pictures of 20
}

TEST(MovieBoxes, HandlersAndMediaHeaders) {
    // For video and audio the kind decides, and the track's own handler and media header are
    // ignored. Other tracks keep theirs, with `meta` replacing an unusable handler and `nmhd`
    // standing in when there is no media header.
    const struct {
        Track::Kind kind;
        FourCC handler;
        std::optional<Bytes> mediaHeader;
        FourCC wantedHandler;
        const char* name;
        FourCC header;
    } cases[] = {
        {Track::Kind::video, "abcd", box("nmhd", {}), "vide", "VideoHandler", "vmhd"},
        {Track::Kind::audio, "soun", box("nmhd", {}), "soun", "SoundHandler", "smhd"},
        {Track::Kind::other, "tmcd", std::nullopt, "tmcd", "DataHandler", "nmhd"},
        {Track::Kind::other, "????", std::nullopt, "meta", "DataHandler", "nmhd"},
        {Track::Kind::other, "tmcd", box("gmhd", Bytes(4, 9)), "tmcd", "DataHandler", "gmhd"},
    };
    for (const auto& c : cases) {
        Track track = videoTrack(contiguous(1));
        track.kind = c.kind;
        track.handler = c.handler;
        track.mediaHeader = c.mediaHeader;
        const Bytes moov = moovOf({track});
        const Bytes hdlr = payloadAt(moov, {"moov", "trak", "mdia", "hdlr"});
        EXPECT_EQ(FourCC(be32(hdlr, 8)), c.wantedHandler);
        // The name follows 24 bytes of fixed fields and ends with a zero byte, which is left out
        // of the comparison.
        EXPECT_EQ(std::string(hdlr.begin() + 24, hdlr.end() - 1), c.name);
        EXPECT_EQ(hdlr.back(), 0);
        EXPECT_TRUE(hasBox(moov, {"moov", "trak", "mdia", "minf", c.header})) << c.header.description();
    }
    const Bytes gmhd = box("gmhd", Bytes(4, 9));
    Track timecode = videoTrack(contiguous(1));
    timecode.kind = Track::Kind::other;
    timecode.mediaHeader = gmhd;
    // The contents of the given header are kept too, not just its type.
    EXPECT_EQ(payloadAt(moovOf({timecode}), {"moov", "trak", "mdia", "minf", "gmhd"}), Bytes(4, 9));
}

TEST(MovieBoxes, TrackHeaderKeepsSizeAndPresentation) {
    Track video = videoTrack(contiguous(2));
    video.width = 1920;
    video.height = 1080;
    Bytes tkhd = payloadAt(moovOf({video}), {"moov", "trak", "tkhd"});
    EXPECT_EQ(be32(tkhd, 0), 0x01000003u); // version 1, enabled and in movie
    // Width and height are 16.16 fixed-point numbers, hence the factor of 65536.
    EXPECT_EQ(be32(tkhd, 88), 1920u * 65536);
    EXPECT_EQ(be32(tkhd, 92), 1080u * 65536);
    EXPECT_EQ(be32(tkhd, 52), 0x10000u);

    // Replaces the defaults checked above. The matrix is a quarter turn, with its entries stored
    // row by row in 4 bytes each from offset 52, so the fourth, −0x10000, is at 64.
    video.presentation = TrackPresentation{.flags = 1, .layer = -1, .alternateGroup = 2, .volume = 0,
                                           .matrix = {0, 0x10000, 0, -0x10000, 0, 0, 0, 0, 0x40000000}};
    tkhd = payloadAt(moovOf({video}), {"moov", "trak", "tkhd"});
    EXPECT_EQ(be32(tkhd, 0), 0x01000001u);
    EXPECT_EQ(be16(tkhd, 44), 0xFFFF);
    EXPECT_EQ(be16(tkhd, 46), 2);
    EXPECT_EQ(be32(tkhd, 52), 0u);
    EXPECT_EQ(be32(tkhd, 56), 0x10000u);
    EXPECT_EQ(be32(tkhd, 64), static_cast<std::uint32_t>(-0x10000));
}

TEST(MovieBoxes, SampleDescriptionsAndUserData) {
    const Bytes entry = box("avc1", Bytes(78, 5));
    Movie movie{.timescale = 600};
    movie.tracks = {videoTrack(contiguous(1))};
    movie.tracks[0].sampleEntry = entry;
    movie.userData = box("udta", box("\xA9too", Bytes(5, 1)));
    const Bytes moov = MovieWriter::moov(movie);
    // Four bytes of version and flags, an entry count of 1 and then the entry, byte for byte.
    EXPECT_EQ(tableOf(moov, "stsd"), concat({Bytes{0, 0, 0, 0, 0, 0, 0, 1}, entry}));
    EXPECT_TRUE(std::equal(movie.userData->begin(), movie.userData->end(), moov.end() - static_cast<std::ptrdiff_t>(movie.userData->size())));
    // Writing the same movie again gives the same bytes.
    EXPECT_EQ(MovieWriter::moov(movie), moov);

    // A description box without an entry would make players refuse the whole file.
    movie.tracks[0].sampleEntry.clear();
    EXPECT_EQ(failure([&] { MovieWriter::moov(movie); }),
              "This movie can't be written as an MP4 file: a track has no sample description.");
}

TEST(MovieBoxes, WhatTheFormatCannotHoldIsRefused) {
    // Each track breaks one limit: the integer part of a 16.16 width ends at 65535, a media start
    // can't be negative, and the next track ID after UINT32_MAX doesn't fit 32 bits.
    Track wide = videoTrack(contiguous(1));
    wide.width = 65536;
    Track negative = videoTrack(contiguous(1));
    negative.mediaStart = -5;
    negative.startDelay = 10;
    Track lastID = videoTrack(contiguous(1));
    lastID.trackID = UINT32_MAX;
    // Lasts nearly 2^33 seconds. Scaled by UINT32_MAX that comes to about 2^65 and overflows a
    // 64-bit duration, while at 600 units a second it fits easily. The samples themselves are
    // valid, so it is the movie's timescale that decides.
    Track endless = videoTrack({{40, 1, UINT32_MAX}, {41, 1, UINT32_MAX}}, 1);
    for (const Track& track : {wide, negative, lastID}) EXPECT_THROW(moovOf({track}), MediaError);
    EXPECT_THROW(moovOf({endless}, UINT32_MAX), MediaError);
    EXPECT_NO_THROW(moovOf({endless}, 600));
}
