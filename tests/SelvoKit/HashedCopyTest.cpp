#include "SelvoKit/HashedCopy.h"

#include "support/Files.h"
#include "support/Program.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/vfs.h>

#include <fstream>
#include <linux/magic.h>
#include <random>

using SelvoKit::BytePatch;

namespace {

std::string randomBytes(std::size_t count, unsigned seed) {
    std::mt19937 generator(seed);
    std::string bytes(count, '\0');
    for (auto& byte : bytes) byte = static_cast<char>(generator());
    return bytes;
}

// What this process has read from storage devices so far; nothing where the kernel does not count it.
std::optional<std::uint64_t> bytesReadFromDevices() {
    std::ifstream io("/proc/self/io");
    std::string key;
    std::uint64_t value = 0;
    while (io >> key >> value) {
        if (key == "read_bytes:") return value;
    }
    return std::nullopt;
}

} // namespace

TEST(HashedCopy, DigestsAreXxhsumsOfTheBytes) {
    if (!TestSupport::hasProgram("xxhsum")) GTEST_SKIP() << "xxhsum (package xxhash) is not installed";
    TestSupport::TempDir dir;
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{31}, SelvoKit::copyChunkSize + 17}) {
        SCOPED_TRACE(size);
        const auto file = dir.write("file", randomBytes(size, static_cast<unsigned>(size)));
        const auto peer = TestSupport::runProgram({"xxhsum", "-H1", file.string()});
        ASSERT_EQ(peer.exitCode, 0) << peer.errors;
        const auto expected = peer.output.substr(0, 16);
        EXPECT_EQ(SelvoKit::fileDigest(file), expected);
        EXPECT_EQ(SelvoKit::deviceDigest(file), expected);
    }
}

TEST(HashedCopy, CopyWritesAndHashesThePatchedBytes) {
    TestSupport::TempDir dir;
    const std::string original = randomBytes(SelvoKit::copyChunkSize + 100, 7);
    const auto source = dir.write("IMG_1.JPG", original);
    // One patch across the chunk boundary, one inside the first chunk, one running past the end.
    const std::vector<BytePatch> patches{{10, {1, 2, 3}},
                                         {SelvoKit::copyChunkSize - 2, {9, 9, 9, 9}},
                                         {original.size() - 1, {5, 5}}};
    std::string expected = original;
    for (const auto& patch : patches) {
        for (std::size_t i = 0; i < patch.bytes.size() && patch.offset + i < expected.size(); ++i)
            expected[patch.offset + i] = static_cast<char>(patch.bytes[i]);
    }
    ByteKit::TemporaryFile target(dir / "copy.JPG");
    ASSERT_FALSE(target.open());
    const auto digest = SelvoKit::copyHashing(source, patches, target, dir / "copy.JPG");
    ASSERT_FALSE(target.finish());
    EXPECT_EQ(TestSupport::fileText(target.path()), expected);
    EXPECT_EQ(digest, SelvoKit::fileDigest(target.path()));
    EXPECT_EQ(digest, SelvoKit::fileDigest(source, patches));
    EXPECT_NE(digest, SelvoKit::fileDigest(source));
}

TEST(HashedCopy, DeviceDigestReadsTheDrive) {
    TestSupport::TempDir dir;
    struct statfs fileSystem {};
    ASSERT_EQ(::statfs(dir.path().c_str(), &fileSystem), 0);
    if (fileSystem.f_type == TMPFS_MAGIC) GTEST_SKIP() << "the temporary folder is on tmpfs, which has no drive";
    const auto before = bytesReadFromDevices();
    if (!before) GTEST_SKIP() << "this kernel does not count the bytes read from devices (/proc/self/io)";

    constexpr std::size_t size = 8 << 20;
    ByteKit::TemporaryFile file(dir / "written.bin");
    ASSERT_FALSE(file.open());
    const auto bytes = randomBytes(size, 3);
    ASSERT_FALSE(file.write({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}));
    ASSERT_FALSE(file.finish());
    const auto cachedRead = *bytesReadFromDevices();
    SelvoKit::fileDigest(file.path());
    EXPECT_LT(*bytesReadFromDevices() - cachedRead, size / 2) << "a cached read finds the bytes in memory";

    const auto start = *bytesReadFromDevices();
    SelvoKit::deviceDigest(file.path());
    EXPECT_GE(*bytesReadFromDevices() - start, size);
}
