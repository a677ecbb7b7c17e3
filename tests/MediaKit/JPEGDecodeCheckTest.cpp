/*
 * Checks which JPEGs count as decodable: cut or scrambled picture data is accepted, while lost
 * tables, foreign bytes and empty input are not.
 */
#include "JPEGSamples.h"
#include "MediaKit/JPEGDecodeCheck.h"
#include "MediaKit/JPEGRepair.h"

#include <gtest/gtest.h>

using namespace MediaKit;
using ByteKit::Bytes;

TEST(JPEGDecodeCheck, AcceptsDamagedDataButNotBrokenStructure) {
    const Bytes whole = JPEGSamples::encoded({"-progressive"}, 96, 64);
    const std::size_t scanStart = JPEGRepair::parseHeader(whole)->scanStart;

    // Keeps 30 bytes of picture data and closes the file after them.
    Bytes cut = JPEGRepair::closeEnd(Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(scanStart + 30)));
    Bytes scrambled = whole;
    // The low byte of at * 37 gives the same pattern on each run. Only 35 bytes past the scan's
    // start change, so the header stays whole.
    for (std::size_t at = scanStart + 5; at < scanStart + 40; ++at) scrambled[at] = static_cast<std::uint8_t>(at * 37);

    struct Case {
        const char* name;
        Bytes data;
        bool decodes;
    };
    const Case cases[] = {
        {"whole", whole, true},
        {"cut off and closed", cut, true},
        {"scrambled picture data", scrambled, true},
        {"tables of later scans lost", JPEGSamples::withTablesBetweenScansLost(whole), false},
        {"header only", Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(scanStart)), true},
        {"not a JPEG", Bytes(100, 0x42), false},
        {"empty", {}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(jpegDecodes(c.data), c.decodes) << c.name;
}
