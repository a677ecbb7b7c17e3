/*
 * Compares the bytes a BoxWriter produces with literal ones, from plain numbers up to nested boxes
 * and the switch to 64-bit sizes.
 */
#include "MediaKit/BoxWriter.h"

#include <gtest/gtest.h>

using namespace MediaKit;
using ByteKit::Bytes;

TEST(BoxWriter, NumbersAreBigEndian) {
    BoxWriter writer;
    writer.u8(0x01);
    writer.u16(0x0203);
    writer.u32(0x04050607);
    writer.u64(0x08090A0B0C0D0E0F);
    writer.fourCC("moov");
    writer.zeros(2);
    writer.bytes(Bytes{0xAA, 0xBB});
    EXPECT_EQ(writer.data, (Bytes{0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D,
                                  0x0E, 0x0F, 'm', 'o', 'o', 'v', 0, 0, 0xAA, 0xBB}));
}

TEST(BoxWriter, BoxesNestWithTheirSizes) {
    BoxWriter writer;
    writer.box("moov", [](BoxWriter& moov) {
        moov.fullBox("mvhd", 0, 1, [](BoxWriter&) {});
        moov.box("free", [](BoxWriter& free) { free.u16(0xFFFF); });
    });
    // Each size covers its own header and what is nested inside: 8 + 12 + 10 = 30 for moov.
    EXPECT_EQ(writer.data, (Bytes{0, 0, 0, 30, 'm', 'o', 'o', 'v',                   //
                                  0, 0, 0, 12, 'm', 'v', 'h', 'd', 0x00, 0x00, 0x00, 0x01, //
                                  0, 0, 0, 10, 'f', 'r', 'e', 'e', 0xFF, 0xFF}));
}

TEST(BoxWriter, FullBoxKeepsTheLow24BitsOfItsFlags) {
    BoxWriter writer;
    writer.fullBox("tkhd", 2, 0xFF123456, [](BoxWriter& body) { body.u8(9); });
    // The top byte 0xFF of the flags is dropped, as the version takes its place. The size is 8 + 4
    // + 1 = 13.
    EXPECT_EQ(writer.data, (Bytes{0, 0, 0, 13, 't', 'k', 'h', 'd', 2, 0x12, 0x34, 0x56, 9}));
}

TEST(BoxWriter, HeadersTooLargeFor32BitsUseThe64BitForm) {
    // The argument is the payload size. Adding 8 to the first gives 0xFFFFFFFF, which just fits;
    // one byte more needs the 16-byte header, and 0xFFFFFFF8 + 16 = 0x100000008.
    EXPECT_EQ(BoxWriter::header("mdat", 0xFFFFFFF7), (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 'm', 'd', 'a', 't'}));
    EXPECT_EQ(BoxWriter::header("mdat", 0xFFFFFFF8),
              (Bytes{0, 0, 0, 1, 'm', 'd', 'a', 't', 0, 0, 0, 1, 0x00, 0x00, 0x00, 0x08}));
}
