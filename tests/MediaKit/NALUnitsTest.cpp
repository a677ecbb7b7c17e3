/*
 * Checks how H.264 and HEVC units are recognised in raw bytes, which is what finding pictures
 * without an index depends on. The tests build up in layers: single units, units grouped into
 * pictures, then the limits learnt from a reference stream that narrow what counts as a picture.
 * Units are written by hand with a length prefix, so each case turns on a byte or two. Absent
 * results mean that the bytes do not look like video, while read failures are thrown.
 */
#include "ByteKit/DeviceError.h"
#include "MediaKit/NALUnits.h"
#include "MovieBuilding.h"
#include "support/PaddedSource.h"

#include <gtest/gtest.h>

using namespace MediaKit;
using namespace MovieBuilding;

namespace {

// Shared and const: a test that sets learnt values works on its own copy.
const NALFormat h264(NALFormat::Codec::h264, 4);
const NALFormat hevc(NALFormat::Codec::hevc, 4);

// A unit with a 4-byte length prefix.
Bytes unit(std::initializer_list<std::uint8_t> body) {
    // The prefix counts the body without itself, and it fills only the last byte, so a body must
    // stay below 256 bytes.
    Bytes bytes{0, 0, 0, static_cast<std::uint8_t>(body.size())};
    for (const std::uint8_t byte : body) bytes.push_back(byte);
    return bytes;
}

} // namespace

TEST(NALUnits, Units) {
    // Rows for refused units leave the later fields at their defaults, which are not compared.
    // H.264 keeps the type in the low five bits, so 0x65 is 5; HEVC keeps it in the six bits below
    // the top one, so 0x26 is 19. The top bit of the byte after the header marks a picture's first
    // slice: 0x88 has it, 0x08 does not.
    const struct {
        const NALFormat& format;
        Bytes data;
        bool valid;
        int type = 0;
        bool vcl = false, first = false, accessUnit = false, keyframe = false;
    } cases[] = {
        {h264, unit({0x65, 0x88}), true, 5, true, true, false, true},
        {h264, unit({0x41, 0x08}), true, 1, true, false, false, false},
        {h264, unit({0x67, 0x42}), true, 7, false, false, true, false},
        {h264, unit({0x09, 0xF0}), true, 9, false, false, true, false},
        {h264, unit({0x0B}), false},       // end of stream, one byte
        {h264, unit({0x0D, 0x00}), false}, // type 13
        {h264, unit({0x16, 0x00}), false}, // type 22
        {h264, unit({0x00, 0x00}), false}, // type 0
        {h264, unit({0xE5, 0x88}), false}, // forbidden bit
        {h264, Bytes{0, 0, 0, 5, 0x65, 0x88}, false}, // longer than the data
        {hevc, concat({unit({0x40, 0x01}), {0}}), true, 32, false, false, true, false},
        {hevc, unit({0x40, 0x01}), false}, // no third byte after it
        {hevc, concat({unit({0x52, 0x01}), {0}}), true, 41, false, false, false, false},
        {hevc, concat({unit({0x54, 0x01}), {0}}), false}, // type 42
        {hevc, concat({unit({0x40, 0x00}), {0}}), false}, // temporal id plus one of 0
        {hevc, concat({unit({0x40, 0x09}), {0}}), false}, // layer 1
        {hevc, unit({0x26, 0x01, 0x80}), true, 19, true, true, false, true},
        {hevc, unit({0x02, 0x01, 0x00}), true, 1, true, false, false, false},
        {hevc, unit({0x4E, 0x01, 0x05}), true, 39, false, false, true, false},
        {hevc, unit({0x14, 0x01, 0x80}), false}, // type 10
    };
    for (const auto& c : cases) {
        // The limit of 1000 is out of the way here, and the final false leaves known headers out
        // of the decision.
        const std::optional<NALFormat::Unit> found = c.format.unit(c.data, 0, 1000, false);
        ASSERT_EQ(found.has_value(), c.valid) << testing::PrintToString(c.data);
        if (!found) continue;
        EXPECT_EQ(found->type, c.type);
        EXPECT_EQ(found->isVCL, c.vcl);
        EXPECT_EQ(found->isFirstSlice, c.first);
        EXPECT_EQ(found->startsAccessUnit, c.accessUnit);
        EXPECT_EQ(found->isKeyframe, c.keyframe);
        // The size covers the prefix but not the extra zero byte that some HEVC rows add after the
        // unit.
        EXPECT_EQ(found->size, 4u + c.data[3]);
        // An H.264 header is one byte; HEVC's two are joined high byte first, so 0x40 0x01 becomes
        // 0x4001.
        EXPECT_EQ(found->header, c.format.codec() == NALFormat::Codec::h264 ? c.data[4] : c.data[4] << 8 | c.data[5]);
    }
    // The limit applies to prefix and body together: 4 + 2 = 6 bytes fail at 5 and pass at 6.
    EXPECT_FALSE(h264.unit(unit({0x65, 0x88}), 0, 5, false)); // larger than the largest size
    EXPECT_TRUE(h264.unit(unit({0x65, 0x88}), 0, 6, false));
}

TEST(NALUnits, KnownHeadersAndOddLengthSizes) {
    NALFormat learnt = h264;
    learnt.knownHeaders = std::unordered_set<std::uint16_t>{0x65};
    // Known headers bind only when the last argument is true: 0x41 is not in the set, yet it
    // passes here and fails in the next line.
    EXPECT_TRUE(learnt.unit(unit({0x41, 0x08}), 0, 100, false));
    EXPECT_FALSE(learnt.unit(unit({0x41, 0x08}), 0, 100, true));
    EXPECT_TRUE(learnt.unit(unit({0x65, 0x88}), 0, 100, true));

    // With a one-byte prefix the same two-byte body needs only a leading 2.
    EXPECT_TRUE(NALFormat(NALFormat::Codec::h264, 1).unit(Bytes{2, 0x65, 0x88}, 0, 100, false));
    EXPECT_FALSE(NALFormat(NALFormat::Codec::h264, 0).unit(Bytes{2, 0x65, 0x88}, 0, 100, false));
    // Eight-byte lengths are read as well, while sizes of 0 and 12 are turned down before the data
    // matters.
    const Bytes eight{0, 0, 0, 0, 0, 0, 0, 2, 0x65, 0x88};
    EXPECT_TRUE(NALFormat(NALFormat::Codec::h264, 8).unit(eight, 0, 100, false));
    EXPECT_FALSE(NALFormat(NALFormat::Codec::h264, 12).unit(eight, 0, 100, false));
    // Only one byte is left at offset 5, too few for a prefix. An offset beyond the end, as in the
    // last line of this test, also gives no unit.
    EXPECT_FALSE(h264.unit(unit({0x65, 0x88}), 5, 100, false));
    // Emulation prevention keeps start codes out of real units.
    EXPECT_FALSE(h264.unit(unit({0x41, 0x9A, 0x00, 0x00, 0x01, 0x10}), 0, 100, false));
    // The 3 after two zeros is the escape byte, so the 1 behind it does not form a start code.
    EXPECT_TRUE(h264.unit(unit({0x41, 0x9A, 0x00, 0x00, 0x03, 0x01}), 0, 100, false));
    EXPECT_FALSE(h264.unit(unit({0x65, 0x88}), 100, 100, false));
}

TEST(NALUnits, FramesGroupUnitsIntoPictures) {
    const Bytes sps = unit({0x67, 0x42, 0x00});
    const Bytes pps = unit({0x68, 0xCE});
    const Bytes idr1 = unit({0x65, 0x88, 0x80});
    const Bytes idr2 = unit({0x65, 0x08, 0x80});
    const Bytes aud = unit({0x09, 0xF0});
    const Bytes p1 = unit({0x41, 0x9A});
    const Bytes stream = concat({sps, pps, idr1, idr2, aud, p1});
    // The first picture is 7 + 6 + 7 + 7 = 27 bytes; the second starts there and takes 6 + 6 = 12.
    const std::size_t first = sps.size() + pps.size() + idr1.size() + idr2.size();

    // Parameter sets ahead of a slice belong to its picture. The second slice has no first-slice
    // bit and so continues it, and the delimiter then begins the next one.
    EXPECT_EQ(h264.frame(stream, 0, 1000), (NALFormat::Frame{0, first, true}));
    EXPECT_EQ(h264.frame(stream, first, 1000), (NALFormat::Frame{first, aud.size() + p1.size(), false}));
    EXPECT_FALSE(h264.frame(concat({unit({0x41, 0x08}), p1}), 0, 1000)); // begins with a later slice
    EXPECT_FALSE(h264.frame(concat({sps, pps}), 0, 1000));               // no slice at all
    // One byte below the needed 27 gives no picture, because a shortened one would lose its last
    // slice unnoticed.
    EXPECT_FALSE(h264.frame(stream, 0, first - 1));                      // too long, not cut short
    // Two stray bytes cannot hold a prefix, so the picture ends before them and stays valid.
    EXPECT_EQ(h264.frame(concat({idr1, Bytes{0, 0}}), 0, 1000), (NALFormat::Frame{0, idr1.size(), true}));

    NALFormat learnt = h264;
    learnt.knownHeaders = std::unordered_set<std::uint16_t>{0x65, 0x41, 0x67, 0x68};
    // Filler sits between two slices of one picture. Its header is not among the learnt ones, so
    // the learnt format stops before it, while the plain format takes all three units.
    const Bytes withFiller = concat({idr1, unit({0x0C, 0xFF, 0xFF}), idr2});
    EXPECT_EQ(learnt.frame(withFiller, 0, 1000), (NALFormat::Frame{0, idr1.size(), true}));
    EXPECT_EQ(h264.frame(withFiller, 0, 1000), (NALFormat::Frame{0, withFiller.size(), true}));
}

// Pictures look like the reference's: slices with the first slice's header, no more slices than it has, and
// first slices that begin as its do.
TEST(NALUnits, FramesFollowWhatTheReferenceLearnt) {
    const Bytes first = unit({0x41, 0xE8, 0x10});
    const Bytes second = unit({0x41, 0x08, 0x10});
    const Bytes otherHeader = unit({0x01, 0x08, 0x10});
    const Bytes picture = concat({first, second});
    // Both headers are of type 1, but 0x41 and 0x01 differ in their upper bits, so the second
    // slice is not taken into the picture.
    EXPECT_EQ(h264.frame(concat({first, otherHeader}), 0, 1000), (NALFormat::Frame{0, first.size(), false}));

    NALFormat learnt = h264;
    // The picture has two slices; a limit of 1 ends it after the first, a limit of 2 keeps both.
    learnt.mostSlices = 1;
    EXPECT_EQ(learnt.frame(picture, 0, 1000), (NALFormat::Frame{0, first.size(), false}));
    learnt.mostSlices = 2;
    EXPECT_EQ(learnt.frame(picture, 0, 1000), (NALFormat::Frame{0, picture.size(), false}));

    // A slice start is the header followed by the next byte with its low three bits cleared. 0xEF
    // becomes 0xE8 and matches, 0xA8 does not.
    learnt.knownSliceStarts = std::unordered_set<std::uint32_t>{0x41E8};
    EXPECT_TRUE(learnt.frame(picture, 0, 1000));
    EXPECT_TRUE(learnt.frame(concat({unit({0x41, 0xEF, 0x00}), second}), 0, 1000)); // low bits are free
    EXPECT_FALSE(learnt.frame(concat({unit({0x41, 0xA8, 0x10}), second}), 0, 1000));
}

TEST(NALUnits, FormatFromSampleEntry) {
    // Builds a sample entry with a configuration box after its 78 fixed bytes. The configuration
    // is zero except for the byte that holds the length size; a position beyond its end leaves
    // that byte out, for the rows that are too short.
    const auto entry = [](const char* type, const char* tag, std::size_t lengthAt, std::uint8_t value, std::size_t size) {
        Bytes config(size, 0);
        if (lengthAt < size) config[lengthAt] = value;
        return box(type, concat({Bytes(78, 0), box(tag, config)}));
    };
    // The length size is the low two bits plus one: 0xFF gives 4, 0xF1 gives 2 and 0xFC gives 1.
    // The bits above are set to show that they are ignored. The mp4a row has a valid avcC box and
    // must still fail on its codec.
    const struct {
        const char* name;
        Bytes entry;
        FourCC codec;
        std::optional<NALFormat> format;
    } cases[] = {
        {"avc1 length 4", entry("avc1", "avcC", 4, 0xFF, 20), "avc1", NALFormat(NALFormat::Codec::h264, 4)},
        {"avc3 length 1", entry("avc3", "avcC", 4, 0xFC, 20), "avc3", NALFormat(NALFormat::Codec::h264, 1)},
        {"hvc1 length 4", entry("hvc1", "hvcC", 21, 0xF3, 23), "hvc1", NALFormat(NALFormat::Codec::hevc, 4)},
        {"hev1 length 2", entry("hev1", "hvcC", 21, 0xF1, 22), "hev1", NALFormat(NALFormat::Codec::hevc, 2)},
        {"hvcC too short", entry("hvc1", "hvcC", 21, 0xF3, 21), "hvc1", std::nullopt},
        {"avcC too short", entry("avc1", "avcC", 4, 0xFF, 4), "avc1", std::nullopt},
        {"no avcC", box("avc1", Bytes(90, 0)), "avc1", std::nullopt},
        {"mp4a", entry("mp4a", "avcC", 4, 0xFF, 20), "mp4a", std::nullopt},
        {"tag at the very start", concat({text("avcC"), Bytes(20, 0xFF)}), "avc1", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(NALFormat::fromSampleEntry(c.entry, c.codec), c.format) << c.name;
}

TEST(NALUnits, LearningHeadersFromAReferenceStream) {
    const Bytes stream = concat({unit({0x67, 0x42, 0x00}), unit({0x65, 0x88}), unit({0x41, 0x9A}), unit({0x06, 0x05}),
                                 Bytes{0, 0, 0, 0}, unit({0x09, 0xF0})});
    // The first three units take 7 + 6 + 6 = 19 bytes, so the first sample holds a parameter set
    // and two slices.
    const std::vector<Sample> samples = {{.offset = 0, .size = 19, .duration = 1},
                                         {.offset = 19, .size = static_cast<std::uint32_t>(stream.size() - 19), .duration = 1}};
    NALFormat format = h264;
    format.learnHeaders(samples, *memory(stream), 600);
    // The zero length ends the second sample's units.
    EXPECT_EQ(format.knownHeaders, (std::unordered_set<std::uint16_t>{0x67, 0x65, 0x41, 0x06}));
    // The slice 0x41 0x9A is stored as 0x4198, with the low three bits cleared. Units that are not
    // slices add no start.
    EXPECT_EQ(format.knownSliceStarts, (std::unordered_set<std::uint32_t>{0x6588, 0x4198}));
    // Both slices of the first sample count; the second sample has none.
    EXPECT_EQ(format.mostSlices, 2);
    // The last argument limits how many samples are read. With one, header 0x06 from the second
    // sample is missing.
    format.learnHeaders(samples, *memory(stream), 1);
    EXPECT_EQ(format.knownHeaders, (std::unordered_set<std::uint16_t>{0x67, 0x65, 0x41}));
    // Reading no samples clears what was learnt before, and absent values mean no restriction,
    // unlike empty sets, which would refuse everything.
    format.learnHeaders(samples, *memory(stream), 0);
    EXPECT_EQ(format.knownHeaders, std::nullopt);
    EXPECT_EQ(format.knownSliceStarts, std::nullopt);
    EXPECT_EQ(format.mostSlices, std::nullopt);

    format.knownHeaders = std::unordered_set<std::uint16_t>{0x65};
    const TestSupport::PaddedSource failing(stream, stream.size(), 10);
    EXPECT_THROW(format.learnHeaders(samples, failing, 600), ByteKit::DeviceError);
    // The failed read must leave the earlier headers in place, so new values may be stored only
    // once all reading has succeeded.
    EXPECT_EQ(format.knownHeaders, (std::unordered_set<std::uint16_t>{0x65}));
}
