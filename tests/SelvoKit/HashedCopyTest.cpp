/*
 * Compares the hashing copy with an outside checksum program, with the bytes on disk and with
 * drive readers that misbehave. Seeded random bytes go into a scratch folder, copyHashing writes
 * them to an open TemporaryFile and returns a digest, and checkInBackground gives a future that
 * tells whether the read-back matches. The file must stay open between those two calls, because
 * the check flushes and closes it. The tests about devices watch the kernel's count of bytes read,
 * or use a file system in memory, and skip where the machine lacks what they need.
 */
#include "SelvoKit/HashedCopy.h"

#include "DriveReaders.h"
#include "support/Files.h"
#include "support/Program.h"
#include "support/ScratchVolume.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/vfs.h>

#include <fstream>
#include <linux/magic.h>
#include <random>

using SelvoKit::BytePatch;

namespace {

// The generator's sequence is fixed by the C++ standard, so one seed gives the same bytes on each
// machine and a failure can be repeated. The cast keeps the low 8 bits of each draw.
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
    // Each line is a name, a colon and a number. Reading up to white space leaves the colon on the
    // key, so the comparison includes it. A file that cannot be opened ends the loop at once and
    // gives nothing.
    while (io >> key >> value) {
        if (key == "read_bytes:") return value;
    }
    return std::nullopt;
}

} // namespace

TEST(HashedCopy, DigestsAreXxhsumsOfTheBytes) {
    if (!TestSupport::hasProgram("xxhsum")) GTEST_SKIP() << "xxhsum (package xxhash) is not installed";
    TestSupport::TempDir dir;
    // Covers empty input, a single byte, a short odd length and a file that ends 17 bytes past a
    // chunk boundary. The size also serves as the seed.
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{31}, SelvoKit::copyChunkSize + 17}) {
        SCOPED_TRACE(size);
        const auto file = dir.write("file", randomBytes(size, static_cast<unsigned>(size)));
        // -H1 selects the 64-bit XXH64. The program prints 16 hexadecimal digits and then the file
        // name, so the first 16 characters are the digest.
        const auto peer = TestSupport::runProgram({"xxhsum", "-H1", file.string()});
        ASSERT_EQ(peer.exitCode, 0) << peer.errors;
        const auto expected = peer.output.substr(0, 16);
        EXPECT_EQ(SelvoKit::fileDigest(file), expected);
        EXPECT_EQ(SelvoKit::deviceDigest(file), expected);
    }
}

TEST(HashedCopy, CopyWritesThePatchedBytesAndChecksThemOnTheDrive) {
    TestSupport::TempDir dir;
    const std::string original = randomBytes(3 * SelvoKit::copyChunkSize + 100, 7);
    const auto source = dir.write("IMG_1.JPG", original);
    // One patch across a chunk boundary, one inside the first chunk, one running past the end.
    const std::vector<BytePatch> patches{{10, {1, 2, 3}},
                                         {SelvoKit::copyChunkSize - 2, {9, 9, 9, 9}},
                                         {original.size() - 1, {5, 5}}};
    std::string expected = original;
    for (const auto& patch : patches) {
        // The second condition drops patch bytes past the end: the last patch has two bytes at
        // size - 1, so only its first one lands and the copy keeps the source's length.
        for (std::size_t i = 0; i < patch.bytes.size() && patch.offset + i < expected.size(); ++i)
            expected[patch.offset + i] = static_cast<char>(patch.bytes[i]);
    }
    std::vector<std::string> opened;
    ByteKit::TemporaryFile copy(dir / "copy.JPG");
    ASSERT_FALSE(copy.open());
    auto digest = SelvoKit::copyHashing(source, patches, copy, dir / "copy.JPG");
    // The digest belongs to the patched bytes: it equals that of the source read through the same
    // patches and differs from that of the plain source.
    EXPECT_EQ(digest, SelvoKit::fileDigest(source, patches));
    EXPECT_NE(digest, SelvoKit::fileDigest(source));
    // get() waits for the background work, so `opened` and the copy are looked at only once the
    // check is over.
    EXPECT_TRUE(SelvoKit::checkInBackground(copy, digest, dir / "copy.JPG", DriveReaders::noting(opened)).get());
    EXPECT_EQ(TestSupport::fileText(copy.path()), expected);
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_TRUE(copy.finish()) << "the check flushed and closed it";
}

TEST(HashedCopy, ACopyThatReadsBackDifferentlyOrShortIsNotChecked) {
    TestSupport::TempDir dir;
    const auto source = dir.write("IMG_1.CR3", randomBytes(SelvoKit::copyChunkSize + 5, 9));
    ByteKit::TemporaryFile damaged(dir / "damaged.CR3");
    ASSERT_FALSE(damaged.open());
    const auto written = SelvoKit::copyHashing(source, {}, damaged, dir / "damaged.CR3");
    EXPECT_FALSE(
        SelvoKit::checkInBackground(damaged, written, dir / "damaged.CR3", DriveReaders::damagingCopyOf("damaged.CR3"))
            .get());

    // A drive that gives back nothing past its first piece.
    class Short final : public SelvoKit::DriveReader {
    public:
        // Wraps the real uncached reader and owns it. Only a read at offset 0 is passed on; a
        // later one reports 0 bytes, as at the end of a file, although the copy is one chunk and 5
        // bytes long.
        explicit Short(const std::filesystem::path& file) : drive(SelvoKit::uncachedReader(file)) {}
        std::size_t read(std::uint64_t offset, std::span<std::uint8_t> into) override {
            return offset == 0 ? drive->read(offset, into) : 0;
        }
        std::unique_ptr<SelvoKit::DriveReader> drive;
    };
    ByteKit::TemporaryFile cut(dir / "cut.CR3");
    ASSERT_FALSE(cut.open());
    const auto whole = SelvoKit::copyHashing(source, {}, cut, dir / "cut.CR3");
    EXPECT_FALSE(SelvoKit::checkInBackground(cut, whole, dir / "cut.CR3", [](const auto& file) {
                     return std::make_unique<Short>(file);
                 }).get());

    // The check above has closed `cut`, so this one cannot get as far as comparing. The error is
    // held in the future and thrown by get(), not by the call that starts the check.
    auto gone = SelvoKit::checkInBackground(cut, whole, dir / "cut.CR3", DriveReaders::failing());
    EXPECT_THROW(gone.get(), std::system_error) << "already closed: the flush fails";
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
    // Random bytes do not compress, so a file system that packs its data cannot satisfy the read
    // with far fewer bytes from the device.
    const auto bytes = randomBytes(size, 3);
    ASSERT_FALSE(file.write({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}));
    ASSERT_FALSE(file.finish());
    const auto cachedRead = *bytesReadFromDevices();
    // The digest is dropped because only the effect on the counter matters. The limit of half the
    // size, 4 MiB of 8, leaves room for other reads by this process.
    SelvoKit::fileDigest(file.path());
    EXPECT_LT(*bytesReadFromDevices() - cachedRead, size / 2) << "a cached read finds the bytes in memory";

    // A fresh starting point keeps the cached read out of the sum. The device read must then add
    // at least the full 8 MiB.
    const auto start = *bytesReadFromDevices();
    SelvoKit::deviceDigest(file.path());
    EXPECT_GE(*bytesReadFromDevices() - start, size);
}

TEST(HashedCopy, ReadsBackOnFileSystemsWithoutADrive) {
    TestSupport::ScratchVolume memory(16 << 20);
    if (!memory.mounted()) GTEST_SKIP() << "mounting a tmpfs needs root";
    const auto bytes = randomBytes(SelvoKit::copyChunkSize + 4097, 5);
    const auto file = memory.path() / "IMG_1.CR3";
    // The stream is a temporary, destroyed at the end of this statement, so the bytes are flushed
    // and the file closed before the digests read it.
    std::ofstream(file, std::ios::binary) << bytes;
    EXPECT_EQ(SelvoKit::deviceDigest(file), SelvoKit::fileDigest(file));
}
