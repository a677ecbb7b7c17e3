/*
 * Takes real segments from a picture cjpeg encoded, damages one property at a time and checks that
 * parsesWhole() accepts the originals and rejects the damaged copies. The restart option is needed
 * because the test also takes a restart interval segment from the header.
 */
#include "JPEGSamples.h"
#include "MediaKit/JPEGRepair.h"
#include "MediaKit/JPEGSegmentCheck.h"

#include <gtest/gtest.h>

using namespace MediaKit;
using ByteKit::Bytes;
using Segment = JPEGRepair::Segment;

TEST(JPEGSegmentCheck, SegmentsReadWholeOnlyWithTheEntriesTheirLengthAnnounces) {
    const auto header = JPEGRepair::parseHeader(JPEGSamples::encoded({"-restart", "1"}, 96, 64));
    const Segment frame = *header->frame();
    const Segment quantization = header->all({0xDB}).front();
    const Segment huffman = header->all({0xC4}).front();
    const Segment restart = header->all({0xDD}).front();
    // Both helpers take the segment by value, so the originals stay intact for the later cases.
    const auto changed = [](Segment segment, std::size_t at, std::uint8_t value) {
        segment.bytes[at] = value;
        return segment;
    };
    const auto zeroedFrom = [](Segment segment, std::size_t from) {
        std::fill(segment.bytes.begin() + static_cast<std::ptrdiff_t>(from), segment.bytes.end(), 0);
        return segment;
    };

    struct Case {
        const char* name;
        Segment segment;
        bool whole;
    };
    // Offsets count from the 0xFF of the marker. In a frame, bytes 7 and 8 are the width and 9 the
    // component count: 4 components need 12 bytes where three left 9. In a Huffman segment, byte 5
    // counts the one-bit codes, so 40 there announces at least 40 symbols.
    const Case cases[] = {
        {"frame", frame, true},
        {"quantization tables", quantization, true},
        {"Huffman tables", huffman, true},
        {"restart interval", restart, true},
        {"frame of zero width", changed(changed(frame, 7, 0), 8, 0), false},
        {"frame with zeroed components", zeroedFrom(frame, 10), false},
        {"frame with more components than bytes", changed(frame, 9, 4), false},
        {"quantization values zeroed", zeroedFrom(quantization, 40), false},
        {"quantization table number above 3", changed(quantization, 4, 0x07), false},
        {"Huffman counts beyond the segment", changed(huffman, 5, 40), false},
        {"Huffman counts zeroed", zeroedFrom(huffman, 5), false},
        {"application segment", Segment{0xE0, 0, JPEGSamples::segment(0xE0, {'J', 'F', 'I', 'F', 0})}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(parsesWhole(c.segment), c.whole) << c.name;
}
