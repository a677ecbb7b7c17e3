/*
 * Checks how a JPEG's damage is classed: none, cut off or damaged. The cases start from freshly
 * encoded pictures and cut, close or alter them at offsets taken from the intact copies. A picture
 * counts as cut off even after an end marker has been added.
 */
#include "JPEGSamples.h"
#include "MediaKit/JPEGDamageCheck.h"
#include "MediaKit/JPEGRepair.h"

#include <gtest/gtest.h>

using namespace MediaKit;
using ByteKit::Bytes;

using JPEGSamples::prefix;

TEST(JPEGDamageCheck, TellsCutOffPicturesFromDamagedOnes) {
    const Bytes whole = JPEGSamples::encoded({}, 96, 64);
    const Bytes progressive = JPEGSamples::encoded({"-progressive"}, 96, 64);
    const Bytes restarts = JPEGSamples::encoded({"-restart", "1"}, 96, 64);
    const Bytes small = JPEGSamples::encoded({}, 64, 48);
    const std::size_t scanStart = JPEGRepair::parseHeader(whole)->scanStart;
    // A point halfway through the coded picture data, so a cut here leaves the header whole.
    const std::size_t middle = (scanStart + whole.size()) / 2;

    Bytes newerJFIF = whole; // JFIF 3.01: a warning about metadata only
    // From the marker's 0xFF, two marker bytes, two length bytes and the five bytes of "JFIF" with
    // its zero come first, so +9 is the major version.
    newerJFIF[JPEGSamples::find(whole, 0xE0) + 9] = 3;
    // A smaller picture's header before this picture's data: the decoder stops before the data does.
    Bytes tooSmallFrame = prefix(small, JPEGRepair::parseHeader(small)->scanStart);
    tooSmallFrame.insert(tooSmallFrame.end(), whole.begin() + static_cast<std::ptrdiff_t>(scanStart), whole.end());

    struct Case {
        const char* name;
        Bytes data;
        JPEGDamage damage;
    };
    // In the restart case the inner search finds the scan header first, so 0xD2 is looked for only
    // from there on. Closing the cut puts an end marker exactly where that restart marker stood,
    // and this must still count as cut off.
    const Case cases[] = {
        {"whole", whole, JPEGDamage::none},
        {"progressive", progressive, JPEGDamage::none},
        {"arithmetic", JPEGSamples::encoded({"-arithmetic"}, 96, 64), JPEGDamage::none},
        {"unknown JFIF revision", newerJFIF, JPEGDamage::none},
        {"cut off", prefix(whole, middle), JPEGDamage::cutOff},
        {"cut off and closed", JPEGRepair::closeEnd(prefix(whole, middle)), JPEGDamage::cutOff},
        {"closed where a restart marker belongs",
         JPEGRepair::closeEnd(prefix(restarts, JPEGSamples::find(restarts, 0xD2, JPEGSamples::find(restarts, 0xDA)))),
         JPEGDamage::cutOff},
        {"header only", prefix(whole, scanStart), JPEGDamage::cutOff},
        {"bad Huffman codes", JPEGSamples::withBadHuffmanCodes(whole, scanStart + 20, scanStart + 60),
         JPEGDamage::damaged},
        {"tables of later scans lost", JPEGSamples::withTablesBetweenScansLost(progressive), JPEGDamage::damaged},
        {"frame smaller than the picture data", tooSmallFrame, JPEGDamage::damaged},
        {"not a JPEG", Bytes(100, 0x42), JPEGDamage::damaged},
        {"empty", {}, JPEGDamage::damaged},
    };
    for (const auto& c : cases) EXPECT_EQ(jpegDamage(c.data), c.damage) << c.name;
}
