/*
 * Checks that location removal either produces exactly the expected block or refuses and changes
 * nothing. Each test builds a fresh `ExifBlock`, alters it at known offsets, runs the removal on
 * its bytes and compares the whole buffer, so a stray write anywhere shows up.
 */
#include "SelvoKit/ExifGPS.h"

#include "ExifBlock.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Change = std::function<void(ExifBlock&)>;

struct Case {
    const char* name;
    Change change;
};

// Byte 46, the start of the entry: its type is at +2, its count at +4 and its value at +8.
constexpr std::size_t gpsPointer = ExifBlock::entry(ExifBlock::ifd0, ExifBlock::gpsPointerIndex);
constexpr std::size_t latitudeEntry = ExifBlock::entry(ExifBlock::gpsDirectory, 2);

TEST(ExifGPS, RemovesThePointerAndZeroesTheGPSData) {
    for (const bool littleEndian : {true, false}) {
        ExifBlock block(littleEndian);
        // Taken before the removal, which works on `block.bytes` in place.
        const auto expected = block.withoutLocation();
        ASSERT_TRUE(SelvoKit::ExifGPS::remove(block.bytes));
        EXPECT_EQ(block.bytes, expected) << (littleEndian ? "II" : "MM");
        EXPECT_EQ(block.get(ExifBlock::ifd0, 2), ExifBlock::ifd0Entries - 1);
    }
}

// A loop must neither hang the removal nor make it refuse, since the GPS data can still be found.
TEST(ExifGPS, RemovesTheLocationFromDirectoryChainsThatLoop) {
    const Case cases[] = {
        {"IFD1 leads back to IFD0", [](ExifBlock& b) { b.put(ExifBlock::entry(ExifBlock::ifd1, 2), ExifBlock::ifd0, 4); }},
        {"IFD0 leads to itself", [](ExifBlock& b) { b.put(ExifBlock::entry(ExifBlock::ifd0, 5), ExifBlock::ifd0, 4); }},
        {"the Exif pointer leads to IFD0",
         [](ExifBlock& b) { b.put(ExifBlock::entry(ExifBlock::ifd0, 2) + 8, ExifBlock::ifd0, 4); }},
    };
    for (const auto& c : cases) {
        ExifBlock block(true);
        c.change(block);
        // Computed after the change, so the altered link or pointer is part of what must survive.
        auto expected = ExifBlock(block).withoutLocation();
        EXPECT_TRUE(SelvoKit::ExifGPS::remove(block.bytes)) << c.name;
        EXPECT_EQ(block.bytes, expected) << c.name;
    }
}

TEST(ExifGPS, RemovesEveryGPSPointerOfIFD0) {
    ExifBlock block(false);
    // Entries 3 and 4 now both point to the GPS directory, so the count must drop from 5 to 3.
    block.putEntry(ExifBlock::entry(ExifBlock::ifd0, 4), 0x8825, 4, 1, ExifBlock::gpsDirectory); // in place of XPTitle
    ASSERT_TRUE(SelvoKit::ExifGPS::remove(block.bytes));
    EXPECT_EQ(block.get(ExifBlock::ifd0, 2), 3);
    EXPECT_EQ(block.get(ExifBlock::entry(ExifBlock::ifd0, 3), 4), ExifBlock::ifd1); // the next directory moved up
    // The link now fills bytes 46 to 49, so 50 to 73, the rest of the old table, must be zero.
    for (std::size_t at = ExifBlock::entry(ExifBlock::ifd0, 3) + 4; at < ExifBlock::entry(ExifBlock::ifd0, 5) + 4; ++at)
        EXPECT_EQ(block.bytes[at], 0) << at;
}

TEST(ExifGPS, LeavesABlockWithoutGPSPointerAsItIs) {
    ExifBlock block(true);
    // Only the tag changes. The GPS directory stays in the block but nothing points to it, and the
    // removal reports success without touching it.
    block.put(gpsPointer, 0x8827, 2); // ISO speed, no longer a pointer
    const auto before = block.bytes;
    EXPECT_TRUE(SelvoKit::ExifGPS::remove(block.bytes));
    EXPECT_EQ(block.bytes, before);
}

TEST(ExifGPS, RefusesBlocksItCannotReadWellEnoughToTell) {
    // Several cases break just one rule. The value moved to 496 ends at 520, exactly the end of
    // the block, so only its overlap with the thumbnail is wrong. A count of 0x7FFFFFFF rationals
    // of eight bytes overflows 32 bits, as does stepping on from offset 0xFFFFFFF0. A directory
    // placed at 500 or 510 reads its entry count from the thumbnail's filler, 0xABAB, far more
    // than fits.
    const Case cases[] = {
        {"no TIFF header", [](ExifBlock& b) { b.bytes[0] = b.bytes[1] = 'X'; }},
        {"not 42", [](ExifBlock& b) { b.put(2, 43, 2); }},
        {"IFD0 cut off", [](ExifBlock& b) { b.put(4, ExifBlock::size - 20, 4); }},
        {"IFD0 out of the block", [](ExifBlock& b) { b.put(4, 0xFFFFFFF0, 4); }},
        {"IFD0 counts more entries than the block holds", [](ExifBlock& b) { b.put(ExifBlock::ifd0, 0xFFFF, 2); }},
        {"GPS directory out of the block", [](ExifBlock& b) { b.put(gpsPointer + 8, 100000, 4); }},
        {"GPS directory cut off", [](ExifBlock& b) { b.put(gpsPointer + 8, ExifBlock::size - 10, 4); }},
        {"GPS pointer of the wrong type", [](ExifBlock& b) { b.put(gpsPointer + 2, 3, 2); }},
        {"GPS pointer with two values", [](ExifBlock& b) { b.put(gpsPointer + 4, 2, 4); }},
        {"GPS directory is IFD0", [](ExifBlock& b) { b.put(gpsPointer + 8, ExifBlock::ifd0, 4); }},
        {"GPS directory inside the Exif directory",
         [](ExifBlock& b) { b.put(gpsPointer + 8, ExifBlock::exifDirectory, 4); }},
        {"GPS value inside another value", [](ExifBlock& b) { b.put(latitudeEntry + 8, ExifBlock::dateTime, 4); }},
        {"GPS value inside the thumbnail", [](ExifBlock& b) { b.put(latitudeEntry + 8, ExifBlock::thumbnail - 4, 4); }},
        {"GPS value past the end", [](ExifBlock& b) { b.put(latitudeEntry + 8, ExifBlock::size - 8, 4); }},
        {"GPS value with a huge count", [](ExifBlock& b) { b.put(latitudeEntry + 4, 0x7FFFFFFF, 4); }},
        {"a GPS pointer in IFD1", [](ExifBlock& b) { b.put(ExifBlock::entry(ExifBlock::ifd1, 1), 0x8825, 2); }},
        {"a chain of directories longer than any camera writes",
         [](ExifBlock& b) {
             const std::size_t chain = b.bytes.size(), links = 100;
             // Six bytes each: a two-byte count of zero and a four-byte link.
             b.bytes.resize(chain + 6 * links, 0); // directories without entries, each linking the next
             b.put(ExifBlock::entry(ExifBlock::ifd1, 2), static_cast<std::uint32_t>(chain), 4);
             // Stops one short, leaving the last link zero, so this chain is long but does not
             // loop.
             for (std::size_t i = 0; i + 1 < links; ++i)
                 b.put(chain + 6 * i + 2, static_cast<std::uint32_t>(chain + 6 * (i + 1)), 4);
         }},
    };
    for (const auto& c : cases) {
        for (const bool littleEndian : {true, false}) {
            ExifBlock block(littleEndian);
            c.change(block);
            // Taken after the change, which may also have resized the block.
            const auto before = block.bytes;
            EXPECT_FALSE(SelvoKit::ExifGPS::remove(block.bytes)) << c.name;
            EXPECT_EQ(block.bytes, before) << c.name;
        }
    }
}

} // namespace
