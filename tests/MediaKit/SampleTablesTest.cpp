#include "MediaKit/MediaError.h"
#include "MediaKit/SampleTables.h"
#include "MovieBuilding.h"
#include "support/PaddedSource.h"

#include <gtest/gtest.h>

using namespace MediaKit;
using namespace MovieBuilding;

namespace {

SampleTables tables(const std::vector<Bytes>& children) {
    Bytes payload;
    for (const Bytes& child : children) payload.insert(payload.end(), child.begin(), child.end());
    const BoxReader reader(memory(box("stbl", payload)));
    return SampleTables::read(*reader.box(0), reader);
}

std::vector<Sample> samples(const std::vector<Bytes>& children, std::uint64_t limit = 1 << 20) {
    return tables(children).expand(limit);
}

std::vector<std::uint64_t> offsets(const std::vector<Sample>& samples) {
    std::vector<std::uint64_t> result;
    for (const Sample& sample : samples) result.push_back(sample.offset);
    return result;
}

template <typename Field>
std::vector<std::int64_t> field(const std::vector<Sample>& samples, Field get) {
    std::vector<std::int64_t> result;
    for (const Sample& sample : samples) result.push_back(static_cast<std::int64_t>(get(sample)));
    return result;
}

std::vector<std::int64_t> durations(const std::vector<Sample>& s) { return field(s, [](const Sample& x) { return x.duration; }); }
std::vector<std::int64_t> sizes(const std::vector<Sample>& s) { return field(s, [](const Sample& x) { return x.size; }); }
std::vector<std::int64_t> syncs(const std::vector<Sample>& s) { return field(s, [](const Sample& x) { return x.isSync; }); }

Bytes stsd(std::uint8_t count, const Bytes& entries) { return box("stsd", concat({{0, 0, 0, 0, 0, 0, 0, count}, entries})); }

const Bytes fiveSamples = words("stsz", {100, 5});
const Bytes oneChunkOfFive = concat({words("stco", {1, 1000}), words("stsc", {1, 1, 5, 1})});

} // namespace

TEST(SampleTables, ChunksPlaceTheSamples) {
    EXPECT_EQ(samples({words("stsz", {100, 3}), words("stco", {1, 1000}), words("stsc", {1, 1, 3, 1})}),
              (std::vector<Sample>{{1000, 100, 1}, {1100, 100, 1}, {1200, 100, 1}}));

    const Bytes fiveChunks = words("stco", {5, 100, 200, 300, 400, 500});
    // Two runs (1, 2) and (3, 1): chunks 1 and 2 hold two samples each, the rest one.
    EXPECT_EQ(offsets(samples({words("stsz", {10, 8}), fiveChunks, words("stsc", {2, 1, 2, 1, 3, 1, 1})})),
              (std::vector<std::uint64_t>{100, 110, 200, 210, 300, 400, 500}));
    // Listed out of order, (1, 2) is the last run that applies to every chunk.
    EXPECT_EQ(offsets(samples({words("stsz", {10, 10}), fiveChunks, words("stsc", {2, 3, 1, 1, 1, 2, 1})})),
              (std::vector<std::uint64_t>{100, 110, 200, 210, 300, 310, 400, 410, 500, 510}));
    // A first run from chunk 2 leaves chunk 1 with one sample.
    EXPECT_EQ(offsets(samples({words("stsz", {10, 4}), words("stco", {2, 100, 200}), words("stsc", {1, 2, 3, 1})})),
              (std::vector<std::uint64_t>{100, 200, 210, 220}));
    // Chunks of a run with no samples per chunk hold nothing; the next chunk goes on with the next sample.
    EXPECT_EQ(offsets(samples({words("stsz", {10, 7}), fiveChunks, words("stsc", {3, 1, 1, 1, 2, 0, 1, 3, 2, 1})})),
              (std::vector<std::uint64_t>{100, 300, 310, 400, 410, 500, 510}));
}

TEST(SampleTables, SizesSetTheCountAndChunksCutIt) {
    // Ten sizes, chunks for eight.
    EXPECT_EQ(samples({words("stsz", {0, 10, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), words("stco", {2, 0, 100}),
                       words("stsc", {1, 1, 4, 1})})
                  .size(),
              8u);
    // Two chunks of five, eight sizes: the second chunk's last places stay empty.
    const std::vector<Sample> eight = samples({words("stsz", {0, 8, 1, 2, 3, 4, 5, 6, 7, 8}),
                                               words("stco", {2, 0, 100}), words("stsc", {1, 1, 5, 1})});
    EXPECT_EQ(offsets(eight), (std::vector<std::uint64_t>{0, 1, 3, 6, 10, 100, 106, 113}));
    EXPECT_EQ(sizes(eight), (std::vector<std::int64_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    // Without stsz there are no samples, whatever the chunks say.
    EXPECT_TRUE(samples({oneChunkOfFive}).empty());
}

TEST(SampleTables, DurationsAndOffsetsArePaddedOrCut) {
    EXPECT_EQ(durations(samples({fiveSamples, oneChunkOfFive, words("stts", {1, 2, 1001})})),
              (std::vector<std::int64_t>{1001, 1001, 1001, 1001, 1001}));
    EXPECT_EQ(durations(samples({fiveSamples, oneChunkOfFive})), (std::vector<std::int64_t>{1, 1, 1, 1, 1}));
    EXPECT_EQ(durations(samples({fiveSamples, oneChunkOfFive, words("stts", {3, 2, 1000, 0, 5, 2, 7})})),
              (std::vector<std::int64_t>{1000, 1000, 7, 7, 7}));
    EXPECT_EQ(durations(samples({words("stsz", {100, 4}), oneChunkOfFive, words("stts", {2, 3, 1000, 0, 5})})),
              (std::vector<std::int64_t>{1000, 1000, 1000, 1000}));
    // A count that claims more entries than the box holds gives the entries that fit.
    EXPECT_EQ(durations(samples({fiveSamples, oneChunkOfFive, words("stts", {1000, 1, 10, 1, 20, 1, 30})})),
              (std::vector<std::int64_t>{10, 20, 30, 30, 30}));

    const std::vector<Sample> shifted =
        samples({words("stsz", {100, 3}), oneChunkOfFive, words("ctts", {2, 1, 2002, 1, static_cast<std::uint32_t>(-1001)})});
    EXPECT_EQ(field(shifted, [](const Sample& s) { return s.compositionOffset; }), (std::vector<std::int64_t>{2002, -1001, 0}));
}

TEST(SampleTables, SyncSamples) {
    std::vector<std::int64_t> everyThirtieth(60, 0);
    everyThirtieth[0] = everyThirtieth[30] = 1;
    EXPECT_EQ(syncs(samples({words("stsz", {1, 60}), words("stco", {1, 0}), words("stsc", {1, 1, 60, 1}),
                             words("stss", {3, 1, 31, 99})})),
              everyThirtieth);
    EXPECT_EQ(syncs(samples({fiveSamples, oneChunkOfFive, words("stss", {0})})), (std::vector<std::int64_t>(5, 0)));
    EXPECT_EQ(syncs(samples({fiveSamples, oneChunkOfFive})), (std::vector<std::int64_t>(5, 1)));
}

TEST(SampleTables, LaterTablesReplaceEarlierOnes) {
    const Bytes co64 = words("co64", {1, 1, 0});
    const Bytes stco = words("stco", {1, 500});
    const Bytes stsc = words("stsc", {1, 1, 1, 1});
    const Bytes one = words("stsz", {10, 1});
    EXPECT_EQ(offsets(samples({one, stsc, stco, co64})), (std::vector<std::uint64_t>{1ull << 32}));
    EXPECT_EQ(offsets(samples({one, stsc, co64, stco})), (std::vector<std::uint64_t>{500}));
}

TEST(SampleTables, SampleDescription) {
    const Bytes entry = box("avc1", Bytes(78, 0));
    const SampleTables withEntry = tables({stsd(2, concat({entry, box("mp4a", {})}))});
    EXPECT_EQ(withEntry.codec, FourCC("avc1"));
    EXPECT_EQ(withEntry.sampleEntry, entry);

    const SampleTables without = tables({words("stsd", {0}), fiveSamples, oneChunkOfFive});
    EXPECT_EQ(without.codec, FourCC("????"));
    EXPECT_TRUE(without.sampleEntry.empty());
    EXPECT_EQ(without.expand(100).size(), 5u);

    // Entries are kept byte for byte whatever their type: QuickTime's IMA ADPCM sound is "ms\0\x11".
    const FourCC adpcm(std::uint32_t{0x6D730011});
    const Bytes sound = box(adpcm, Bytes(28, 3));
    const Bytes toTheEnd = concat({Bytes{0, 0, 0, 0}, text("mp4a"), Bytes(28, 3)});
    const Bytes longer = concat({Bytes{0, 0, 0, 200}, text("mp4a"), Bytes(28, 3)});
    const struct {
        const char* name;
        Bytes description;
        FourCC codec;
        Bytes entry;
    } cases[] = {
        {"type that is not text", stsd(1, sound), adpcm, sound},
        {"size 0", stsd(1, toTheEnd), "mp4a", toTheEnd},
        {"overrunning its box", stsd(1, longer), "mp4a", longer},
        {"a count without an entry, as ffmpeg writes unknown data", stsd(1, {}), "????", {}},
        {"size below a header", stsd(1, concat({Bytes{0, 0, 0, 4}, text("mp4a")})), "????", {}},
    };
    for (const auto& c : cases) {
        const SampleTables read = tables({c.description});
        EXPECT_EQ(read.codec, c.codec) << c.name;
        EXPECT_EQ(read.sampleEntry, c.entry) << c.name;
    }
}

// QuickTime may give uncompressed sound the sample size 1 and count it in frames.
TEST(SampleTables, QuickTimeSoundCountedInFramesGetsTheFrameSize) {
    Bytes sound(28, 0);
    sound[9] = 2;   // channels
    sound[11] = 16; // bits per channel
    const Bytes sowt = stsd(1, box("sowt", concat({Bytes(8, 0), sound})));
    const std::vector<Sample> frames = samples({sowt, words("stsz", {1, 4}), words("stco", {2, 100, 200}),
                                                words("stsc", {1, 1, 2, 1})});
    EXPECT_EQ(offsets(frames), (std::vector<std::uint64_t>{100, 104, 200, 204}));
    EXPECT_EQ(sizes(frames), (std::vector<std::int64_t>{4, 4, 4, 4}));

    const Bytes video = stsd(1, box("avc1", Bytes(78, 0)));
    EXPECT_EQ(sizes(samples({video, words("stsz", {1, 2}), words("stco", {1, 100}), words("stsc", {1, 1, 2, 1})})),
              (std::vector<std::int64_t>{1, 1}));
}

// Compressed sound counted in frames is read a packet a sample, as the description's packet sizes say.
TEST(SampleTables, QuickTimeCompressedSoundCountedInFramesIsReadInPackets) {
    // A version 1 description: 2,041 frames in every packet of 1,024 bytes.
    Bytes fields(44, 0);
    fields[9] = 1;                        // version 1
    fields[17] = 1;                       // one channel
    fields[19] = 16;                      // 16 bits
    fields[30] = 0x07, fields[31] = 0xF9; // frames per packet
    fields[38] = 0x04;                    // bytes per frame of all channels: a packet
    const Bytes adpcm = stsd(1, box(FourCC(std::uint32_t{0x6D730011}), fields));
    const Bytes twoChunks = words("stco", {2, 1000, 5000});
    const std::vector<Sample> packets = samples({adpcm, words("stsz", {1, 4082}), twoChunks, words("stsc", {1, 1, 2041, 1}),
                                                 words("stts", {1, 4082, 1})});
    EXPECT_EQ(packets, (std::vector<Sample>{{1000, 1024, 2041}, {5000, 1024, 2041}}));

    // Chunks that do not hold whole packets stay as the tables say.
    EXPECT_EQ(samples({adpcm, words("stsz", {1, 4082}), twoChunks, words("stsc", {1, 1, 2000, 1})}).size(), 4000u);
}

TEST(SampleTables, ShortAndDamagedTablesAreReadOnlyWithinTheirBoxes) {
    // Tables too short for their count read as empty; so does a child with no payload at all.
    EXPECT_TRUE(samples({box("stsz", {0, 0, 0, 0, 0, 0, 0, 100}), oneChunkOfFive}).empty());
    EXPECT_EQ(durations(samples({fiveSamples, oneChunkOfFive, box("stts", {0, 0, 0})})), (std::vector<std::int64_t>(5, 1)));
    EXPECT_TRUE(samples({fiveSamples, box("stco", {0, 0, 0, 0})}).empty());
}

TEST(SampleTables, ImplausibleTablesAreRefused) {
    // A few bytes of tables that claim billions of samples.
    EXPECT_THROW(samples({words("stsz", {1, 0xFFFFFFFF}), words("stco", {1, 0}), words("stsc", {1, 1, 0xFFFFFFFF, 1})}),
                 MediaError);
    EXPECT_THROW(samples({words("stsz", {4, 3}), words("stco", {1, 0}), words("stsc", {1, 1, 3, 1})}, 2), MediaError);
    EXPECT_EQ(samples({words("stsz", {4, 3}), words("stco", {1, 0}), words("stsc", {1, 1, 3, 1})}, 3).size(), 3u);
    // A sample that would end past the largest offset.
    EXPECT_THROW(samples({words("stsz", {16, 2}), words("co64", {1, 0xFFFFFFFF, 0xFFFFFFF0}), words("stsc", {1, 1, 2, 1})}),
                 MediaError);

    // A child whose payload is 2^29 bytes or more is not read.
    const Bytes start = concat({Bytes{0x20, 0, 0, 16, 's', 't', 'b', 'l'}, Bytes{0x20, 0, 0, 8, 's', 't', 's', 'z'}});
    const BoxReader reader(std::make_shared<TestSupport::PaddedSource>(start, (1ull << 29) + 32));
    try {
        SampleTables::read(*reader.box(0), reader);
        FAIL() << "read a huge table";
    } catch (const MediaError& error) {
        EXPECT_EQ(error, MediaError::malformed("stsz box is implausibly large"));
    }
}
