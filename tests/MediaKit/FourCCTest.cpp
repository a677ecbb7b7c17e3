/*
 * Pins down exact values for four-character codes, big-endian reads and the texts of media errors.
 * The tests share no state and build their inputs in place, so their order doesn't matter.
 */
#include "MediaKit/BigEndian.h"
#include "MediaKit/FourCC.h"
#include "MediaKit/MediaError.h"

#include <gtest/gtest.h>

#include <unordered_set>

using namespace MediaKit;

TEST(FourCC, LiteralsFoldTheirUtf8BytesFromTheRight) {
    struct Case {
        const char* literal;
        std::uint32_t value;
    };
    const Case cases[] = {
        {"moov", 0x6D6F6F76}, {"ab", 0x6162},         {"", 0},
        {"ftypX", 0x66747970}, {"\xC2\xA9nam", 0xC2A96E61}, // "©nam" as UTF-8: the first four bytes
    };
    for (const auto& c : cases) EXPECT_EQ(FourCC(c.literal).value, c.value) << c.literal;
    static_assert(FourCC("moov") == FourCC(0x6D6F6F76u));
}

TEST(FourCC, DescriptionIsLatin1) {
    EXPECT_EQ(FourCC(0x6D6F6F76u).description(), "moov");
    EXPECT_EQ(FourCC(0xA96E616Du).description(), "\xC2\xA9nam");
    // The length is given because a plain C string would end at the first zero byte.
    EXPECT_EQ(FourCC(0x00000041u).description(), std::string("\0\0\0A", 4));
}

TEST(FourCC, PlausibleCodesArePrintableOrCopyrightSign) {
    EXPECT_TRUE(FourCC("moov").isPlausible());
    EXPECT_TRUE(FourCC("    ").isPlausible());
    EXPECT_TRUE(FourCC(0xA96E616Du).isPlausible());
    for (std::uint32_t bad : {0x006F6F76u, 0x806F6F76u, 0xA86F6F76u, 0x6D6F6F7Fu, 0x1F6F6F76u, 0xAA6F6F76u})
        EXPECT_FALSE(FourCC(bad).isPlausible()) << std::hex << bad;
}

TEST(FourCC, HashesByValue) {
    // The number equals "moov", so three entries make two codes.
    std::unordered_set<FourCC> codes{"moov", "trak", FourCC(0x6D6F6F76u)};
    EXPECT_EQ(codes.size(), 2u);
    EXPECT_TRUE(codes.contains("trak"));
}

TEST(BigEndian, ReadsAtOffsets) {
    const std::uint8_t bytes[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09};
    EXPECT_EQ(be16(bytes, 1), 0x0203u);
    EXPECT_EQ(be32(bytes, 0), 0x01020304u);
    // Offset 5 reads the last four of the nine bytes, which also shows that offsets need no
    // alignment.
    EXPECT_EQ(be32(bytes, 5), 0x06070809u);
    EXPECT_EQ(be64(bytes, 1), 0x0203040506070809u);
}

TEST(MediaError, DescriptionsAndEquality) {
    EXPECT_STREQ(MediaError::malformed("stsz box is implausibly large").what(),
                 "The video file is damaged in a way Mendra can't handle: stsz box is implausibly large");
    EXPECT_STREQ(MediaError::unsupported("This doesn't look like a JPEG photo.").what(),
                 "This doesn't look like a JPEG photo.");
    EXPECT_STREQ(MediaError::notAMovie().what(), "This doesn't look like an MP4 or MOV video file.");
    EXPECT_STREQ(MediaError::noVideo().what(), "No video could be found in this file.");

    // Equality needs both the same kind and the same text.
    EXPECT_EQ(MediaError::malformed("a"), MediaError::malformed("a"));
    EXPECT_FALSE(MediaError::malformed("a") == MediaError::unsupported("a"));
    EXPECT_FALSE(MediaError::malformed("a") == MediaError::malformed("b"));
    EXPECT_EQ(MediaError::unsupported("x").message(), "x");
}
