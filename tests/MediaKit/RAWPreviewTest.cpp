/*
 * Builds small JPEG streams segment by segment, buries them among other bytes and checks which
 * ones the search reports, with their byte ranges, sizes and completeness. A Stream describes the
 * picture, jpeg turns it into bytes, and at gives the result expected for a complete one placed at
 * a known offset. Results of embeddedJPEGs are compared in file order, those of candidates by
 * falling area. The last test repeats the search on pictures encoded by cjpeg and is skipped where
 * that program is not installed.
 */
#include "MediaKit/RAWPreview.h"

#include "ByteKit/Bytes.h"
#include "ByteKit/FileSource.h"
#include "JPEGSamples.h"
#include "support/Program.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace MediaKit::RAWPreview;
using ByteKit::Bytes;
using JPEGSamples::segment;

namespace MediaKit::RAWPreview {
// GoogleTest finds this by argument-dependent lookup, so it must stay in Candidate's own
// namespace; elsewhere a failed comparison would not print readable ranges.
void PrintTo(const Candidate& c, std::ostream* out) {
    *out << c.range.lowerBound << "..<" << c.range.upperBound << " " << c.width << "x" << c.height
         << (c.incomplete ? " incomplete" : "");
}
} // namespace MediaKit::RAWPreview

namespace {

void append(Bytes& to, const Bytes& bytes) { to.insert(to.end(), bytes.begin(), bytes.end()); }

// The payload is the precision, then height before width, each high byte first, then one
// component. A width of 6000 is 0x1770 and becomes 0x17, 0x70. Values above 65535 would lose their
// upper bits.
Bytes frame(std::uint8_t marker, int width, int height) {
    return segment(marker, {8, static_cast<std::uint8_t>(height >> 8), static_cast<std::uint8_t>(height),
                            static_cast<std::uint8_t>(width >> 8), static_cast<std::uint8_t>(width), 1, 1, 0x11, 0});
}

const Bytes scanHeader = segment(0xDA, {1, 1, 0, 0, 63, 0});
// The table contents are filler: these tests find and measure streams but never decode them.
const Bytes huffmanTable = segment(0xC4, Bytes(20, 0x01));
const Bytes quantizationTable = segment(0xDB, Bytes(65, 0x02));
const Bytes endOfImage{0xFF, 0xD9};
// Entropy-coded data holding a stuffed 0xFF and a restart marker, as real scans do.
const Bytes entropyData{0x12, 0x34, 0xFF, 0x00, 0x56, 0xFF, 0xD0, 0x78, 0x9A, 0xFF, 0xFF, 0x00, 0xBC};

// The defaults describe a complete baseline picture, and each test overrides only what it is
// about. Designated initializers must follow declaration order, so moving a field breaks the
// callers.
struct Stream {
    int width = 160;
    int height = 120;
    std::uint8_t frameMarker = 0xC0;
    bool tables = true;
    bool frameHeader = true;
    bool end = true;
    Bytes metadata{}; // payload of an APP1 segment before the frame header, when not empty
};

// Without metadata the quantization table comes right after the two-byte start marker.
// RejectsStreamsItCannotUse patches bytes at fixed offsets and depends on that.
Bytes jpeg(const Stream& s) {
    Bytes bytes{0xFF, 0xD8};
    if (!s.metadata.empty()) append(bytes, segment(0xE1, s.metadata));
    if (s.tables) append(bytes, quantizationTable);
    if (s.frameHeader) append(bytes, frame(s.frameMarker, s.width, s.height));
    if (s.tables) append(bytes, huffmanTable);
    append(bytes, scanHeader);
    // Entropy-coded data carries no length, so its end shows only at the next marker that is
    // neither a stuffed 0xFF nor a restart.
    append(bytes, entropyData);
    if (s.end) append(bytes, endOfImage);
    return bytes;
}

// Each byte is 37 more than the last, modulo 256, so 0xFF is always followed by 0x24. The filler
// therefore never contains a start-of-image marker that would add a picture.
Bytes filler(std::size_t count) {
    Bytes bytes(count);
    for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<std::uint8_t>(i * 37 + 11);
    return bytes;
}

// The range is half-open and the stream is taken as complete; tests of cut-off streams spell out
// their Candidate instead.
Candidate at(std::size_t start, const Bytes& stream, int width, int height) {
    return {{static_cast<std::int64_t>(start), static_cast<std::int64_t>(start + stream.size())}, width, height, false};
}

} // namespace

TEST(RAWPreview, ExtensionsAreTheTwentyOneRAWFormats) {
    EXPECT_EQ(extensions().size(), 21u);
    for (const char* extension : {"cr3", "nef", "arw", "dng", "raf", "raw", "iiq"}) EXPECT_TRUE(extensions().contains(extension));
    // Lookup is case-sensitive and the names are lower case, so callers have to fold the case
    // first.
    EXPECT_FALSE(extensions().contains("CR3"));
    EXPECT_FALSE(extensions().contains("jpg"));
}

TEST(RAWPreview, TooLittleDataHoldsNoPicture) {
    const Bytes cases[] = {{}, {0xFF}, {0xFF, 0xD8, 0xFF}, {0x00, 0xFF, 0xD8, 0xFF}, {0xFF, 0xD8, 0xFF, 0xD9}};
    for (const auto& data : cases) EXPECT_TRUE(candidates(data).empty()) << data.size() << " bytes";
}

TEST(RAWPreview, FindsNestedThumbnailAndLaterPreviewLargestFirst) {
    const Bytes thumbnail = jpeg({.width = 160, .height = 120});
    const Bytes medium = jpeg({.width = 1616, .height = 1080, .metadata = thumbnail});
    const Bytes full = jpeg({.width = 6000, .height = 4000});
    Bytes data = filler(1000);
    const std::size_t mediumStart = data.size();
    append(data, medium);
    append(data, filler(5000));
    const std::size_t fullStart = data.size();
    append(data, full);
    append(data, filler(300));

    // The thumbnail sits in the medium picture's APP1 payload, after the marker and length.
    const std::size_t thumbnailStart = mediumStart + 2 + 4;
    // File order goes by start offset: the medium picture at 1000 precedes the thumbnail at 1006,
    // although the thumbnail ends first. The thumbnail's end marker must not close the picture
    // around it.
    const std::vector<Candidate> inFileOrder{at(mediumStart, medium, 1616, 1080),
                                             at(thumbnailStart, thumbnail, 160, 120), at(fullStart, full, 6000, 4000)};
    EXPECT_EQ(embeddedJPEGs(data), inFileOrder);
    // The areas are 24,000,000, then 1,745,280, then 19,200 pixels.
    EXPECT_EQ(candidates(data), (std::vector<Candidate>{inFileOrder[2], inFileOrder[0], inFileOrder[1]}));
}

// Both areas are 40,000 pixels, so the ordering by size has to be stable.
TEST(RAWPreview, PicturesOfEqualAreaStayInFileOrder) {
    const Bytes wide = jpeg({.width = 400, .height = 100});
    const Bytes tall = jpeg({.width = 100, .height = 400});
    Bytes data = filler(64);
    append(data, wide);
    append(data, tall);
    const auto found = candidates(data);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].width, 400);
    EXPECT_EQ(found[1].width, 100);
}

TEST(RAWPreview, RejectsStreamsItCannotUse) {
    struct Case {
        const char* what;
        Bytes data;
    };
    // The frame payload stops after the precision and the height of 10, so there is no width to
    // read.
    Bytes shortFrame{0xFF, 0xD8};
    append(shortFrame, segment(0xC0, {8, 0, 10}));
    append(shortFrame, scanHeader);
    append(shortFrame, entropyData);
    append(shortFrame, endOfImage);
    Bytes tooShortLength = jpeg({});
    // A segment length counts its own two bytes, so no valid one is below 2. Index 5 is the low
    // byte, turning 67 into 1.
    tooShortLength[2 + 3] = 1; // quantization table length 1
    Bytes overlong = jpeg({});
    // Index 4 is the high byte of the same length: 0x0043 becomes 0x7F43, or 32,579 bytes.
    overlong[2 + 2] = 0x7F; // a segment reaching far past the data
    Bytes noMarker = jpeg({});
    noMarker.insert(noMarker.begin() + 2, 0x00);

    const Case cases[] = {
        {"lossless", jpeg({.frameMarker = 0xC3})},
        {"arithmetic coded", jpeg({.frameMarker = 0xC9})},
        {"hierarchical", jpeg({.frameMarker = 0xC5})},
        {"no frame header", jpeg({.frameHeader = false})},
        {"width 0", jpeg({.width = 0})},
        {"height 0", jpeg({.height = 0})},
        {"frame header too short", shortFrame},
        {"segment length below 2", tooShortLength},
        {"segment past the end", overlong},
        {"no marker after the start", noMarker},
    };
    for (const auto& c : cases) EXPECT_TRUE(candidates(c.data).empty()) << c.what;
}

TEST(RAWPreview, FillBytesAndOtherFramesAreRead) {
    Bytes filled = jpeg({.width = 300, .height = 200});
    filled.insert(filled.begin() + 2, {0xFF, 0xFF}); // fill before the first marker
    const struct {
        const char* what;
        Bytes data;
        int width;
    } cases[] = {
        {"fill bytes", filled, 300},
        {"extended sequential", jpeg({.width = 301, .height = 200, .frameMarker = 0xC1}), 301},
        {"progressive", jpeg({.width = 302, .height = 200, .frameMarker = 0xC2}), 302},
    };
    for (const auto& c : cases) {
        const auto found = candidates(c.data);
        ASSERT_EQ(found.size(), 1u) << c.what;
        // The fill bytes belong to the stream, so the range still covers the whole data.
        EXPECT_EQ(found[0], (Candidate{{0, static_cast<std::int64_t>(c.data.size())}, c.width, 200, false})) << c.what;
    }
}

// After a scan the search must walk on through further tables and scans to the end marker, instead
// of stopping at the first marker that follows entropy data.
TEST(RAWPreview, ProgressivePictureWithTablesBetweenScansIsOneCompleteStream) {
    Bytes progressive{0xFF, 0xD8};
    append(progressive, quantizationTable);
    append(progressive, frame(0xC2, 640, 480));
    for (int scan = 0; scan < 3; ++scan) {
        append(progressive, huffmanTable);
        append(progressive, segment(0xDD, {0, 4})); // restart interval
        append(progressive, scanHeader);
        append(progressive, entropyData);
    }
    append(progressive, endOfImage);
    Bytes data = progressive;
    append(data, filler(100));
    EXPECT_EQ(candidates(data), std::vector<Candidate>{at(0, progressive, 640, 480)});
}

TEST(RAWPreview, AStreamCutOffByAnotherPictureEndsBeforeIt) {
    const Bytes cut = jpeg({.width = 800, .height = 600, .end = false});
    const Bytes next = jpeg({.width = 200, .height = 100});
    Bytes data = cut;
    append(data, next);
    const auto found = embeddedJPEGs(data);
    ASSERT_EQ(found.size(), 2u);
    // The range stops exactly where the next start marker begins, so the two streams touch without
    // overlapping.
    EXPECT_EQ(found[0], (Candidate{{0, static_cast<std::int64_t>(cut.size())}, 800, 600, true}));
    EXPECT_EQ(found[1], at(cut.size(), next, 200, 100));
}

TEST(RAWPreview, AStreamRunningToTheEndCountsOnlyWithTables) {
    const Bytes withTables = jpeg({.end = false});
    const Bytes withoutTables = jpeg({.tables = false, .end = false});
    const Candidate toTheEnd{{0, static_cast<std::int64_t>(withTables.size())}, 160, 120, true};
    EXPECT_EQ(candidates(withTables), std::vector<Candidate>{toTheEnd});
    // With neither tables nor an end marker, the frame header and scan alone are not enough to
    // count.
    EXPECT_TRUE(candidates(withoutTables).empty());
    // With its end-of-image marker a stream needs no tables to count.
    EXPECT_EQ(candidates(jpeg({.tables = false})).size(), 1u);
}

TEST(RAWPreview, FindsRealStreamsExactlyAmongOtherBytes) {
    if (!TestSupport::hasProgram("cjpeg")) GTEST_SKIP() << "cjpeg (libjpeg-turbo-progs) is not installed";
    TestSupport::TempDir dir;
    std::string ppm = "P6\n96 64\n255\n";
    for (int y = 0; y < 64; ++y) {
        // The largest values are 190, 252 and 127, so each sample fits in one byte without
        // wrapping.
        for (int x = 0; x < 96; ++x) ppm += {static_cast<char>(x * 2), static_cast<char>(y * 4), static_cast<char>(x ^ y)};
    }
    const auto source = dir.write("source.ppm", ppm);
    const auto encoded = [&](const std::vector<std::string>& options, const std::string& name) {
        std::vector<std::string> arguments{"cjpeg"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        arguments.insert(arguments.end(), {"-outfile", (dir / name).string(), source.string()});
        // An ASSERT cannot be used here, as it returns nothing and this lambda returns bytes.
        EXPECT_EQ(TestSupport::runProgram(arguments).exitCode, 0);
        const ByteKit::FileSource file((dir / name).string());
        return file.read(0, static_cast<std::size_t>(file.size()));
    };
    const Bytes baseline = encoded({"-quality", "90"}, "baseline.jpg");
    // Progressive mode with restarts yields several scans with restart markers inside, the real
    // counterpart of the handmade streams above.
    const Bytes progressive = encoded({"-progressive", "-restart", "2"}, "progressive.jpg");

    Bytes data = filler(777);
    append(data, baseline);
    append(data, filler(4096));
    const std::size_t progressiveStart = data.size();
    append(data, progressive);
    append(data, filler(10));
    EXPECT_EQ(embeddedJPEGs(data), (std::vector<Candidate>{at(777, baseline, 96, 64), at(progressiveStart, progressive, 96, 64)}));
}
