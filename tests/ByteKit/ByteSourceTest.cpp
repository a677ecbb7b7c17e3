/*
 * Checks that memory and file sources return the same bytes for the same request, and how file
 * sources behave when files shrink, cannot be opened or are shared between threads. A table of
 * ranges drives both kinds of source through expectRead, which compares the result with a slice of
 * known data. Reads beyond the end are short or empty rather than errors, while failures to open
 * throw a DeviceError with a kind and a message.
 */
#include "ByteKit/DeviceError.h"
#include "ByteKit/FileSource.h"
#include "ByteKit/MemorySource.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <thread>
#include <vector>

using namespace ByteKit;

namespace {

// Byte i is i * 7 modulo 256, so byte 37 is 259 - 256 = 3. The values repeat only after 256 bytes,
// which makes a read from a slightly wrong offset visible.
Bytes counting(std::size_t n) {
    Bytes bytes(n);
    for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
    return bytes;
}

// The expected fields mark the slice of the source that must come back. Where nothing is expected
// the start is 0, not the requested offset, so that the iterators in expectRead stay inside the
// data even for offset 5000 or an empty source.
struct ReadCase {
    std::size_t sourceSize;
    std::uint64_t offset;
    std::size_t count;
    std::size_t expectedStart;
    std::size_t expectedCount;
};

const ReadCase readCases[] = {
    {1024, 0, 16, 0, 16},
    {1024, 1021, 16, 1021, 3}, // the last three bytes
    {1024, 1024, 16, 0, 0},    // at the end
    {1024, 5000, 16, 0, 0},    // past the end
    {1024, 0, 0, 0, 0},        // nothing asked
    {0, 0, 16, 0, 0},          // empty source
    {1024, 0, 5000, 0, 1024},  // more than there is
};

void expectRead(const ByteSource& source, const Bytes& all, const ReadCase& c) {
    const Bytes got = source.read(c.offset, c.count);
    const Bytes expected(all.begin() + static_cast<std::ptrdiff_t>(c.expectedStart),
                         all.begin() + static_cast<std::ptrdiff_t>(c.expectedStart + c.expectedCount));
    EXPECT_EQ(got, expected) << "size " << c.sourceSize << " offset " << c.offset << " count " << c.count;
}

} // namespace

TEST(ByteSource, MemoryAndFileSourcesReadTheSameRanges) {
    TestSupport::TempDir dir;
    for (const auto& c : readCases) {
        const Bytes all = counting(c.sourceSize);
        MemorySource memory(all);
        EXPECT_EQ(memory.size(), c.sourceSize);
        expectRead(memory, all, c);

        const auto path = dir.write("data.bin", std::string(all.begin(), all.end()));
        FileSource file(path.string());
        EXPECT_EQ(file.size(), c.sourceSize);
        expectRead(file, all, c);
    }
}

TEST(ByteSource, DescriptionsNameTheSource) {
    TestSupport::TempDir dir;
    EXPECT_EQ(MemorySource(Bytes(1024)).descriptionForReport(), "memory(1024 bytes)");
    // The path keeps its "sub/.." detour to show that the description repeats the text as given,
    // without normalizing it.
    const std::string path = (dir.path() / "sub" / ".." / "a file.bin").string();
    // This puts the folder sub in place, which the system needs to resolve "sub/..".
    dir.write("sub/x", "");
    dir.write("a file.bin", "abc");
    EXPECT_EQ(FileSource(path).descriptionForReport(), path);
    EXPECT_EQ(FileSource(path).badReads(), 0);
}

TEST(ByteSource, FileThatShrinksGivesAShortRead) {
    TestSupport::TempDir dir;
    const auto path = dir.write("shrinks.bin", std::string(100, 'x'));
    FileSource file(path.string());
    std::filesystem::resize_file(path, 40);
    // The size stays as it was at opening, 100, although the file now has 40 bytes. Reading 50
    // bytes at 30 therefore gets only bytes 30 to 39, and offset 60 lies past the real end.
    EXPECT_EQ(file.size(), 100u);
    EXPECT_EQ(file.read(30, 50).size(), 10u);
    EXPECT_TRUE(file.read(60, 10).empty());
}

TEST(ByteSource, OpeningFailuresAreDeviceErrors) {
    TestSupport::TempDir dir;
    const std::string missing = (dir.path() / "missing.CR3").string();
    try {
        FileSource source(missing);
        FAIL() << "opened a missing file";
    } catch (const DeviceError& error) {
        EXPECT_EQ(error.kind(), DeviceError::Kind::cannotOpen);
        EXPECT_EQ(error.underlying(), ENOENT);
        EXPECT_EQ(std::string(error.what()), "Could not open " + missing + ": " + std::strerror(ENOENT));
    }

    const std::string fifo = (dir.path() / "pipe").string();
    // Nobody writes to this pipe, so an ordinary blocking open for reading would hang the test
    // instead of failing.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string folder = dir.path().string();
    for (const auto& path : {fifo, folder, std::string("/dev/null")}) {
        try {
            FileSource source(path);
            FAIL() << "opened " << path;
        } catch (const DeviceError& error) {
            EXPECT_EQ(error.kind(), DeviceError::Kind::notAFileOrDevice);
            EXPECT_EQ(std::string(error.what()), path + " is not a readable file or device.");
        }
    }
}

TEST(DeviceError, Descriptions) {
    EXPECT_EQ(std::string(DeviceError::readFailed(4096, EIO).what()),
              std::string("Read failed at offset 4096: ") + std::strerror(EIO));
    EXPECT_EQ(std::string(DeviceError::authorizationDenied("/dev/disk4").what()),
              "Authorization to read /dev/disk4 was denied.");
    EXPECT_EQ(DeviceError::readFailed(1, EIO), DeviceError::readFailed(1, EIO));
    // Equality covers the offset as well as the kind and error number.
    EXPECT_FALSE(DeviceError::readFailed(1, EIO) == DeviceError::readFailed(2, EIO));
}

TEST(ByteSource, OneFileSourceServesSeveralThreads) {
    TestSupport::TempDir dir;
    const Bytes all = counting(1 << 16);
    const auto path = dir.write("shared.bin", std::string(all.begin(), all.end()));
    const FileSource file(path.string());

    // Each thread counts in its own slot, so no lock is needed, and the check runs after the
    // joins.
    std::vector<int> mismatches(4, 0);
    std::vector<std::thread> readers;
    for (std::size_t t = 0; t < mismatches.size(); ++t) {
        readers.emplace_back([&, t] {
            // The threads start 97 bytes apart, so their reads interleave at different offsets. A
            // shared file position would mix them up.
            for (std::size_t offset = t * 97; offset < all.size(); offset += 4093) {
                const Bytes got = file.read(offset, 300);
                // Near the end fewer than 300 bytes remain: thread 0's last read starts at 65488
                // and must give 48. The size is compared separately because a result cut short
                // would still match as a prefix.
                const std::size_t n = std::min<std::size_t>(300, all.size() - offset);
                if (!std::equal(got.begin(), got.end(), all.begin() + static_cast<std::ptrdiff_t>(offset)) ||
                    got.size() != n)
                    ++mismatches[t];
            }
        });
    }
    for (auto& reader : readers) reader.join();
    EXPECT_EQ(mismatches, std::vector<int>(4, 0));
}
