/*
 * Checks that the stream LibRaw-style code reads from behaves like a C file over a byte source:
 * scanning, line reads, seeks, short reads and end of data. The first test walks one small text
 * and relies on the position each call leaves behind, so its steps cannot be reordered.
 */
#include "SelvoKit/RawDataStream.h"

#include "ByteKit/MemorySource.h"
#include "support/PaddedSource.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

using SelvoKit::RawDataStream;

namespace {

ByteKit::Bytes bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

} // namespace

TEST(RawDataStream, ReadsSeeksAndScansLikeAFile) {
    const ByteKit::MemorySource source(bytesOf("12 3.5 line one\nline two"));
    RawDataStream stream(source);
    EXPECT_EQ(stream.size(), 24);

    int number = 0;
    float fraction = 0;
    EXPECT_EQ(stream.scanf_one("%d", &number), 1);
    EXPECT_EQ(number, 12);
    EXPECT_EQ(stream.scanf_one("%f", &fraction), 1);
    EXPECT_FLOAT_EQ(fraction, 3.5F);
    EXPECT_EQ(stream.tell(), 6);

    char line[32];
    // Skips the space after 3.5, moving from 6 to 7 where "line one" starts.
    stream.seek(1, SEEK_CUR);
    ASSERT_NE(stream.gets(line, sizeof line), nullptr);
    EXPECT_STREQ(line, "line one\n");
    ASSERT_NE(stream.gets(line, 5), nullptr); // at most capacity - 1 characters
    EXPECT_STREQ(line, "line");

    stream.seek(-3, SEEK_END);
    // Zeroed so that the three bytes read are followed by a terminator for the string comparison.
    char tail[8] = {};
    EXPECT_EQ(stream.read(tail, 1, sizeof tail), 3); // short at the end
    EXPECT_STREQ(tail, "two");
    EXPECT_TRUE(stream.eof());
    EXPECT_EQ(stream.get_char(), -1);
    EXPECT_EQ(stream.gets(line, sizeof line), nullptr);

    // Seeks stay inside the stream; reads count whole items.
    stream.seek(-100, SEEK_SET);
    EXPECT_EQ(stream.tell(), 0);
    stream.seek(100, SEEK_CUR);
    EXPECT_EQ(stream.tell(), 24);
    stream.seek(0, SEEK_SET);
    char pairs[24];
    // 24 bytes hold four whole items of 5; the remaining 4 bytes do not count.
    EXPECT_EQ(stream.read(pairs, 5, 10), 4);
    EXPECT_FALSE(stream.failed());
}

TEST(RawDataStream, ServesReadsAcrossAndBeyondItsWindow) {
    ByteKit::Bytes bytes(300 * 1024);
    // A period of 251 does not divide any power of two, so data taken from the wrong 64 KiB block
    // would not match.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i % 251);
    const ByteKit::MemorySource source(bytes);
    RawDataStream stream(source);
    // Two offsets lie just short of 64 KiB and 128 KiB; the last leaves 1024 bytes, so longer
    // reads there come back short.
    for (const std::uint64_t offset : {0UL, 65530UL, 131071UL, 299UL * 1024}) {
        for (const std::size_t count : {1UL, 9UL, 70000UL, 200000UL}) {
            stream.seek(static_cast<INT64>(offset), SEEK_SET);
            ByteKit::Bytes got(count);
            const std::size_t expected = std::min<std::size_t>(count, bytes.size() - offset);
            EXPECT_EQ(static_cast<std::size_t>(stream.read(got.data(), 1, count)), expected);
            got.resize(expected);
            EXPECT_TRUE(std::equal(got.begin(), got.end(), bytes.begin() + static_cast<long>(offset)))
                << offset << " " << count;
        }
    }
}

TEST(RawDataStream, AFailedReadEndsTheStreamAndIsReported) {
    const TestSupport::PaddedSource source(ByteKit::Bytes(200 * 1024, 'a'), 200 * 1024, 100);
    RawDataStream stream(source);
    ByteKit::Bytes got(50);
    EXPECT_EQ(stream.read(got.data(), 1, got.size()), 0); // the window read fails past the good bytes
    // This is what tells an error from an ordinary end of data, where reads also come up short but
    // failed() stays false.
    EXPECT_TRUE(stream.failed());
    EXPECT_EQ(stream.get_char(), -1);
}
