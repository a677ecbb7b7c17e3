/*
 * Checks how JPEGRepair reads the structure of a picture: its header segments, the tables its
 * first scan needs, where its coded data and the picture end, and the diagnosis drawn from these.
 * One test compares the results with djpeg's own trace of the same cjpeg output, which traced()
 * turns into sets and numbers. The others join hand-built segments into small byte strings, so
 * that each expected offset can be added up from the sizes of the parts. The last test damages an
 * encoded picture in several ways and checks the diagnosis of each.
 */
#include "JPEGSamples.h"
#include "MediaKit/JPEGRepair.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace MediaKit;
using ByteKit::Bytes;
using Diagnosis = JPEGRepair::Diagnosis;
using TableKind = JPEGRepair::TableKind;
using JPEGSamples::segment;

namespace {

Bytes joined(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// A baseline frame of one 16 × 8 component using quantization table 0.
const Bytes frame = segment(0xC0, {8, 0, 8, 0, 16, 1, 1, 0x11, 0});
// The first byte holds the precision in its high half (0 means one byte per value) and the table
// number in its low half; 64 values follow.
const Bytes quantTable0 = segment(0xDB, joined({{0x00}, Bytes(64, 1)}));
// The high half of `id` is the class (0 for DC, 1 for AC) and the low half the table number. The
// 16 counts announce a single one-bit code, and the last byte is its symbol.
Bytes huffmanTable(std::uint8_t id) { return segment(0xC4, joined({{id, 1}, Bytes(15, 0), {0}})); }
// Component 1 with DC table 0 and AC table 0, covering coefficients 0 to 63 in one pass, as a
// baseline scan must.
const Bytes scanOfOne = segment(0xDA, {1, 1, 0x00, 0, 63, 0});

// What djpeg reports before the first scan, and that scan's table selectors.
struct Traced {
    std::uint8_t frameMarker = 0;
    JPEGRepair::Dimensions size;
    std::set<int> quantization, huffman, firstScanTables;
    bool endOfImage = false;
};

// Reads the trace line by line. Table definitions count only until the first scan starts, since
// parseHeader() stops there too and a progressive picture defines more tables later. Selectors are
// taken only from the component lines of that first scan.
Traced traced(const std::string& trace) {
    Traced seen;
    std::istringstream lines(trace);
    bool inFirstScan = false, afterFirstScan = false;
    for (std::string line; std::getline(lines, line);) {
        unsigned a = 0, b = 0, c = 0;
        if (std::sscanf(line.c_str(), "Define Quantization Table %u", &a) == 1 && !afterFirstScan) {
            seen.quantization.insert(int(a));
        } else if (std::sscanf(line.c_str(), "Define Huffman Table 0x%x", &a) == 1 && !afterFirstScan) {
            seen.huffman.insert(int(a));
        } else if (std::sscanf(line.c_str(), "Start Of Frame 0x%x: width=%u, height=%u", &a, &b, &c) == 3) {
            seen.frameMarker = std::uint8_t(a);
            seen.size = {int(b), int(c)};
        } else if (line.starts_with("Start Of Scan")) {
            // Evaluated before afterFirstScan is set, so it is true for the first scan and false
            // for later ones.
            inFirstScan = !afterFirstScan;
            afterFirstScan = true;
        } else if (inFirstScan && std::sscanf(line.c_str(), " Component %*u: dc=%u ac=%u", &a, &b) == 2) {
            seen.firstScanTables.insert(int(a));
            // AC tables are kept as 16 plus their number, which matches the identifier byte in a
            // Huffman segment: AC table 1 is 17, or 0x11.
            seen.firstScanTables.insert(16 + int(b));
        } else if (line.starts_with("End Of Image")) {
            seen.endOfImage = true;
        } else if (!line.starts_with(" ")) {
            // The details of a scan are indented, so the next line that isn't ends its component
            // list.
            inFirstScan = false;
        }
    }
    return seen;
}

} // namespace

TEST(JPEGStructure, ReadsWhatDjpegReadsInEveryCodingMode) {
    const std::vector<std::vector<std::string>> modes = {
        {},           {"-progressive"}, {"-arithmetic"},          {"-restart", "1"},
        {"-optimize"}, {"-grayscale"},   {"-progressive", "-arithmetic"}, {"-quality", "95", "-sample", "1x1"},
    };
    for (const auto& options : modes) {
        std::string name;
        for (const auto& option : options) name += option + " ";
        const Bytes jpeg = JPEGSamples::encoded(options);
        const Traced expected = traced(JPEGSamples::djpegTrace(jpeg));
        // Without this, a trace whose wording the patterns don't match would surface as puzzling
        // differences further down.
        ASSERT_NE(expected.frameMarker, 0) << name;

        const auto header = JPEGRepair::parseHeader(jpeg);
        ASSERT_TRUE(header) << name;
        ASSERT_TRUE(header->frame()) << name;
        EXPECT_EQ(header->frame()->marker, expected.frameMarker) << name;
        EXPECT_EQ(header->dimensions(), expected.size) << name;
        EXPECT_EQ(JPEGRepair::tableIDs(header->all({0xDB}), TableKind::quantization), expected.quantization) << name;
        EXPECT_EQ(JPEGRepair::tableIDs(header->all({0xC4}), TableKind::huffman), expected.huffman) << name;
        const auto needed = JPEGRepair::neededHuffmanIDs(header->sos, header->frame()->marker);
        // A subset is enough: djpeg lists a DC and an AC selector for each component, while the
        // first scan of a progressive picture uses DC tables alone and an arithmetic one uses no
        // Huffman tables. std::includes needs sorted ranges, which sets give.
        EXPECT_TRUE(std::includes(expected.firstScanTables.begin(), expected.firstScanTables.end(), needed.begin(),
                                  needed.end()))
            << name;
        EXPECT_TRUE(header->isComplete()) << name;
        EXPECT_TRUE(expected.endOfImage) << name;
        // The end is the offset just past the end marker, so it equals the size when nothing
        // follows.
        EXPECT_EQ(JPEGRepair::endOfImage(jpeg, header->scanStart), jpeg.size()) << name;
        EXPECT_EQ(JPEGRepair().diagnose(jpeg), Diagnosis::healthy) << name;
    }
}

TEST(JPEGStructure, HeadersThatCannotBeRead) {
    // Must parse as it stands, so that the cases derived from it fail for the change they make. It
    // has no AC table: reading a header doesn't require it to be complete.
    const Bytes whole = joined({{0xFF, 0xD8}, quantTable0, frame, huffmanTable(0x00), scanOfOne, Bytes(100, 0x55)});
    ASSERT_TRUE(JPEGRepair::parseHeader(whole));
    const std::size_t scanAt = JPEGSamples::find(whole, 0xDA);

    struct Case {
        const char* name;
        Bytes data;
    };
    // The cut at scanAt + 5 keeps 5 of the scan header's 10 bytes. A length below 2 is impossible
    // because the length counts its own two bytes.
    const Case cases[] = {
        {"four bytes", {0xFF, 0xD8, 0xFF, 0xE0}},
        {"starts with an end of image", joined({{0xFF, 0xD9}, Bytes(whole.begin() + 2, whole.end())})},
        {"cut off inside the header", Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(scanAt + 5))},
        {"segment length below 2", joined({{0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x01}, Bytes(20, 0)})},
        {"marker below 0xC0", joined({{0xFF, 0xD8}, segment(0x10, {1, 2}), scanOfOne})},
        {"second start of image", joined({{0xFF, 0xD8}, segment(0xD8, {1, 2}), scanOfOne})},
        {"no marker where one belongs", joined({{0xFF, 0xD8, 0x00}, quantTable0, scanOfOne})},
    };
    for (const auto& c : cases) EXPECT_FALSE(JPEGRepair::parseHeader(c.data)) << c.name;
}

TEST(JPEGStructure, HeaderSegmentsAndFillBytes) {
    const Bytes app = segment(0xE0, {'J', 'F', 'I', 'F', 0});
    // Extra 0xFF bytes before a marker are fill. Two of them put the application segment at offset
    // 4, and its 9 bytes plus one more fill byte put the quantization table at 14.
    const Bytes data = joined({{0xFF, 0xD8, 0xFF, 0xFF}, app, {0xFF}, quantTable0, frame, huffmanTable(0x00),
                               huffmanTable(0x10), scanOfOne, {0x12, 0x34, 0xFF, 0xD9}});
    const auto header = JPEGRepair::parseHeader(data);
    ASSERT_TRUE(header);
    // The application segment, quantization table, frame and two Huffman tables; the scan header
    // is kept apart in `sos`.
    ASSERT_EQ(header->segments.size(), 5u);
    EXPECT_EQ(header->segments[0].marker, 0xE0);
    EXPECT_EQ(header->segments[0].offset, 4u);
    EXPECT_EQ(header->segments[0].bytes, app);
    EXPECT_EQ(header->segments[1].offset, 4 + app.size() + 1);
    EXPECT_EQ(header->sos.bytes, scanOfOne);
    // The four bytes after the scan header are two of picture data and the end marker.
    EXPECT_EQ(header->scanStart, data.size() - 4);
    EXPECT_EQ(header->dimensions(), (JPEGRepair::Dimensions{16, 8}));
    EXPECT_EQ(header->all({0xC4, 0xE0}).size(), 3u);
    EXPECT_TRUE(header->isComplete());
}

TEST(JPEGStructure, CompletenessFollowsWhatTheFirstScanUses) {
    struct Case {
        const char* name;
        Bytes header;
        bool complete;
    };
    const Bytes progressiveFrame = segment(0xC2, {8, 0, 8, 0, 16, 1, 1, 0x11, 0});
    const Bytes arithmeticFrame = segment(0xC9, {8, 0, 8, 0, 16, 1, 1, 0x11, 0});
    const Bytes dcScan = segment(0xDA, {1, 1, 0x00, 0, 0, 0x01});         // Ss 0, Ah 0
    const Bytes acScan = segment(0xDA, {1, 1, 0x00, 1, 5, 0x02});         // Ss 1
    const Bytes dcRefinement = segment(0xDA, {1, 1, 0x00, 0, 0, 0x10}); // Ah 1
    // What a scan needs depends on the frame's coding and the scan's own parameters. A baseline
    // scan uses DC and AC tables, a first progressive DC pass only DC, and an AC pass only AC. A
    // DC refinement sends plain bits and needs no Huffman table. Quantization tables are required
    // in each coding, the arithmetic one included.
    const Case cases[] = {
        {"baseline with both tables", joined({quantTable0, frame, huffmanTable(0x00), huffmanTable(0x10), scanOfOne}),
         true},
        {"baseline with DC tables only", joined({quantTable0, frame, huffmanTable(0x00), scanOfOne}), false},
        {"baseline without quantization", joined({frame, huffmanTable(0x00), huffmanTable(0x10), scanOfOne}), false},
        {"no frame", joined({quantTable0, huffmanTable(0x00), huffmanTable(0x10), scanOfOne}), false},
        {"progressive DC scan with DC tables only", joined({quantTable0, progressiveFrame, huffmanTable(0x00), dcScan}),
         true},
        {"progressive DC scan without tables", joined({quantTable0, progressiveFrame, dcScan}), false},
        {"progressive AC scan with AC tables only", joined({quantTable0, progressiveFrame, huffmanTable(0x10), acScan}),
         true},
        {"progressive AC scan with DC tables only", joined({quantTable0, progressiveFrame, huffmanTable(0x00), acScan}),
         false},
        {"progressive DC refinement without tables", joined({quantTable0, progressiveFrame, dcRefinement}), true},
        {"arithmetic without Huffman tables", joined({quantTable0, arithmeticFrame, scanOfOne}), true},
        {"arithmetic without quantization", joined({arithmeticFrame, scanOfOne}), false},
    };
    for (const auto& c : cases) {
        // The trailing bytes stand for picture data and contain no 0xFF that could be taken for a
        // marker.
        const auto header = JPEGRepair::parseHeader(joined({{0xFF, 0xD8}, c.header, Bytes(10, 0x55)}));
        ASSERT_TRUE(header) << c.name;
        EXPECT_EQ(header->isComplete(), c.complete) << c.name;
    }
}

TEST(JPEGStructure, TableIdentifiers) {
    const Bytes twoTables = segment(0xDB, joined({{0x00}, Bytes(64, 1), {0x01}, Bytes(64, 1)}));
    // 0x12 is table 2 with two-byte values, so 128 bytes must be stepped over to reach the
    // identifier 0x03. Stepping over 64 would land on a value and read it as an identifier. The
    // precision isn't part of the result.
    const Bytes wideThenNarrow = segment(0xDB, joined({{0x12}, Bytes(128, 1), {0x03}, Bytes(64, 1)}));
    EXPECT_EQ(JPEGRepair::tableIDs({{0xDB, 0, twoTables}}, TableKind::quantization), (std::set<int>{0, 1}));
    EXPECT_EQ(JPEGRepair::tableIDs({{0xDB, 0, wideThenNarrow}}, TableKind::quantization), (std::set<int>{2, 3}));

    const Bytes twoHuffman = segment(0xC4, joined({{0x00, 0, 2}, Bytes(14, 0), {5, 6}, {0x11, 1}, Bytes(15, 0), {7}}));
    // Ends inside its 16 counts, yet its identifier 0x01 still counts as defined.
    const Bytes cutHuffman = segment(0xC4, {0x01, 3, 0});
    EXPECT_EQ(JPEGRepair::tableIDs({{0xC4, 0, twoHuffman}, {0xC4, 0, cutHuffman}}, TableKind::huffman),
              (std::set<int>{0x00, 0x11, 0x01}));

    const JPEGRepair::Segment colourFrame{0xC0, 0, segment(0xC0, {8, 0, 8, 0, 8, 3, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11})};
    EXPECT_EQ(JPEGRepair::neededQuantIDs(colourFrame), (std::set<int>{0, 1}));
    // Announces three components but holds one, and the table of that one is still reported.
    const JPEGRepair::Segment cutFrame{0xC0, 0, segment(0xC0, {8, 0, 8, 0, 8, 3, 1, 0x22, 4})};
    EXPECT_EQ(JPEGRepair::neededQuantIDs(cutFrame), (std::set<int>{4}));
    // Component 1 selects DC 0 and AC 0, giving 0 and 16; components 2 and 3 select DC 1 and AC 1,
    // giving 1 and 17.
    const JPEGRepair::Segment colourScan{0xDA, 0, segment(0xDA, {3, 1, 0x00, 2, 0x11, 3, 0x11, 0, 63, 0})};
    EXPECT_EQ(JPEGRepair::neededHuffmanIDs(colourScan, 0xC0), (std::set<int>{0, 1, 16, 17}));
}

TEST(JPEGStructure, EndOfImage) {
    struct Case {
        const char* name;
        Bytes data;
        bool hasEnd;
    };
    // Zeros at the end are passed over as padding, however many there are; the last bytes before
    // them must be 0xFF 0xD9. A lone 0xD9 at the start has no byte before it to look at.
    const Case cases[] = {
        {"empty", {}, false},
        {"zeros only", Bytes(10, 0), false},
        {"only one non-zero byte", {0xD9, 0, 0}, false},
        {"ends with the marker", {1, 2, 0xFF, 0xD9}, true},
        {"marker then 4096 zeros", joined({{1, 0xFF, 0xD9}, Bytes(4096, 0)}), true},
        {"marker then a byte", {1, 0xFF, 0xD9, 0x01}, false},
        {"0xD9 without 0xFF", {1, 0xFE, 0xD9}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(JPEGRepair::hasEnd(c.data), c.hasEnd) << c.name;
}

TEST(JPEGStructure, EndOfImageAfterTheScans) {
    const Bytes comment = segment(0xFE, {'h', 'i'});
    const Bytes numberOfLines = segment(0xDC, {0, 8});
    struct Case {
        const char* name;
        Bytes scans;
        std::optional<std::size_t> end;
    };
    // Stuffed bytes, restart markers and fill don't end the picture, and segments between scans
    // are stepped over by their length. The expected end is one past 0xD9, so in the trailer case
    // it is 4 of 8 bytes. A new start of image means this picture was cut off, even though an end
    // marker follows.
    const Case cases[] = {
        {"plain", {1, 2, 0xFF, 0xD9}, 4},
        {"stuffing and restarts", {1, 0xFF, 0x00, 2, 0xFF, 0xD3, 3, 0xFF, 0xD9}, 9},
        {"fill bytes before the end", {1, 2, 0xFF, 0xFF, 0xD9}, 5},
        {"trailer after the end", {1, 2, 0xFF, 0xD9, 'x', 'y', 0xFF, 0xC0}, 4},
        {"tables, comment and lines between scans",
         joined({{1, 2}, huffmanTable(0x11), comment, numberOfLines, scanOfOne, {3, 0xFF, 0xD9}}),
         2 + huffmanTable(0x11).size() + comment.size() + numberOfLines.size() + scanOfOne.size() + 3},
        {"cut off", {1, 2, 3}, std::nullopt},
        {"cut off by another picture", {1, 2, 0xFF, 0xD8, 0xFF, 0xD9}, std::nullopt},
        {"cut off inside a segment's length", {1, 2, 0xFF, 0xC4, 0x00}, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(JPEGRepair::endOfImage(c.scans, 0), c.end) << c.name;
}

TEST(JPEGStructure, EntropyLength) {
    struct Case {
        const char* name;
        Bytes data;
        std::size_t from, length;
    };
    // Counts from `from` up to the first marker that is neither stuffing nor a restart. In the
    // restart case 0xD0 and 0xD7 are passed and 0xC4 stops it after 6 bytes. With fill bytes, the
    // marker begins at the last 0xFF, so the one before it still counts as data.
    const Case cases[] = {
        {"stops at the end marker", {0xAB, 0xFF, 0x00, 0xCD, 0xFF, 0xD9}, 0, 4},
        {"runs to the end of the data", {0xAB, 0xFF, 0x00, 0xCD}, 0, 4},
        {"restart markers are data", {0xAB, 0xFF, 0xD0, 0xCD, 0xFF, 0xD7, 0xFF, 0xC4}, 0, 6},
        {"fill bytes before a marker", {0xAB, 0xFF, 0xFF, 0xD9}, 0, 2},
        {"from an offset", {0xFF, 0xD9, 0x01, 0x02, 0xFF, 0xDA}, 2, 2},
        {"from the end", {0x01}, 1, 0},
        {"trailing 0xFF", {0x01, 0xFF}, 0, 2},
    };
    for (const auto& c : cases) EXPECT_EQ(JPEGRepair::entropyLength(c.data, c.from), c.length) << c.name;
}

TEST(JPEGStructure, MainScanIsTheOneWithMostData) {
    // The loose 0xFF 0xC4 ends the first scan's data at 500 bytes. The second scan header
    // therefore starts 502 bytes after the end of the first one, and wins with 20000 bytes.
    const Bytes twoScans =
        joined({Bytes(10, 0), scanOfOne, Bytes(500, 0x11), {0xFF, 0xC4}, scanOfOne, Bytes(20000, 0x22), {0xFF, 0xD9}});
    const auto found = JPEGRepair::findMainScan(twoScans);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->sos.offset, 10 + scanOfOne.size() + 502);
    EXPECT_EQ(found->sos.bytes, scanOfOne);
    EXPECT_EQ(found->scanStart, found->sos.offset + scanOfOne.size());

    // On a tie the earlier scan is kept.
    const Bytes equal = joined({scanOfOne, Bytes(100, 0x11), {0xFF, 0xC4}, scanOfOne, Bytes(100, 0x22)});
    EXPECT_EQ(JPEGRepair::findMainScan(equal)->sos.offset, 0u);

    // A scan needs at least 64 bytes of data to count: 63 before the end marker are too few, and
    // the same picture with 64 is found.
    const Bytes short63 = joined({Bytes(10, 0), scanOfOne, Bytes(63, 0x11), {0xFF, 0xD9}});
    EXPECT_FALSE(JPEGRepair::findMainScan(short63));
    EXPECT_EQ(JPEGRepair().diagnose(short63), Diagnosis::notJPEG);
    EXPECT_TRUE(JPEGRepair::findMainScan(joined({Bytes(10, 0), scanOfOne, Bytes(64, 0x11)})));

    // A progressive picture is found by its first scan, though each of its scans holds less than its thumbnail.
    const Bytes progressive = JPEGSamples::cameraPhoto({"-progressive"}, 320, 240);
    EXPECT_EQ(JPEGRepair::findMainScan(progressive)->sos, JPEGRepair::parseHeader(progressive)->sos);

    // Announces two components, which would take 8 bytes of body, but has the 6 bytes of a single
    // one. This check keeps a chance 0xFF 0xDA from passing for a scan header.
    const Bytes wrongLength = joined({segment(0xDA, {2, 1, 0x00, 0, 63, 0}), Bytes(100, 0x11)});
    EXPECT_FALSE(JPEGRepair::findMainScan(wrongLength));
    EXPECT_FALSE(JPEGRepair::findMainScan({}));
}

TEST(JPEGStructure, DiagnosisOfDamage) {
    const Bytes whole = JPEGSamples::encoded({}, 96, 64);
    const std::size_t scanAt = JPEGSamples::find(whole, 0xDA);

    Bytes zeroedHeader = whole;
    // Picture data from the scan header on survives, which is why the diagnosis is a damaged
    // header and not the absence of a JPEG.
    std::fill(zeroedHeader.begin(), zeroedHeader.begin() + static_cast<std::ptrdiff_t>(scanAt), 0);
    // Halfway between the scan header and the end of the file, so the cut falls in the picture
    // data and takes the end marker with it.
    Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>((scanAt + whole.size()) / 2));
    Bytes trailer = joined({whole, {'T', 'R', 'A', 'I', 'L', 0xFF, 0xE1, 0x12}});
    Bytes filled = whole;
    // Goes in front of the end marker's own 0xFF, making the last bytes 0xFF 0xFF 0xD9.
    filled.insert(filled.end() - 2, 0xFF);
    Bytes zeroPadded = joined({whole, Bytes(512, 0)});
    // Twice as many one-bit codes as there can be: djpeg gives up on the table.
    Bytes bogusTable = whole;
    bogusTable[JPEGSamples::find(whole, 0xC4) + 5] = 4;
    const Bytes restarts = JPEGSamples::encoded({"-restart", "1"}, 96, 64);
    const Bytes restartsCut = JPEGSamples::prefix(restarts, (JPEGSamples::find(restarts, 0xDA) + restarts.size()) / 2);

    struct Case {
        const char* name;
        Bytes data;
        Diagnosis diagnosis;
    };
    // Closing a cut picture makes it healthy, so the diagnosis doesn't measure how much of the
    // picture is there. The bad codes start 40 bytes after the scan marker, past the 14 bytes of a
    // three-component scan header, and are reported as a damaged header because the data no longer
    // decodes with its tables.
    const Case cases[] = {
        {"whole", whole, Diagnosis::healthy},
        {"with a trailer after its end", trailer, Diagnosis::healthy},
        {"with a fill byte before its end", filled, Diagnosis::healthy},
        {"followed by zeros", zeroPadded, Diagnosis::healthy},
        {"cut off in the picture data", cut, Diagnosis::truncated},
        {"cut off and closed", JPEGRepair::closeEnd(cut), Diagnosis::healthy},
        {"cut off between restart markers", restartsCut, Diagnosis::truncated},
        {"bad Huffman codes in the picture data", JPEGSamples::withBadHuffmanCodes(whole, scanAt + 40, scanAt + 80),
         Diagnosis::damagedHeader},
        {"a Huffman table djpeg refuses", bogusTable, Diagnosis::damagedHeader},
        {"header overwritten with zeros", zeroedHeader, Diagnosis::damagedHeader},
        {"nothing of a JPEG", Bytes(4096, 0x42), Diagnosis::notJPEG},
        {"empty", {}, Diagnosis::notJPEG},
    };
    for (const auto& c : cases) EXPECT_EQ(JPEGRepair().diagnose(c.data), c.diagnosis) << c.name;
}
