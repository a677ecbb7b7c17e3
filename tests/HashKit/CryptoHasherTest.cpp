/*
 * Compares the MD5 and SHA-256 hashers with the md5sum and sha256sum programs, which must be
 * installed. The same bytes go to disk for the tools and in pieces of several sizes to the hasher,
 * so neither length nor splitting may change the digest. A second test checks that finalize can be
 * repeated and that copies go their own way.
 */
#include "HashKit/CryptoHasher.h"
#include "HashKit/HashAlgorithm.h"
#include "support/Program.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <vector>

using namespace HashKit;

namespace {

std::vector<std::uint8_t> pattern(std::size_t n) {
    std::vector<std::uint8_t> bytes(n);
    // The product alone would repeat every 256 bytes; mixing in the block number changes that.
    // Byte 0 is 0, while byte 256 is 0 ^ 1 = 1.
    for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>((i * 131) ^ (i >> 8));
    return bytes;
}

// The digests a coreutils tool prints, by file name.
std::map<std::string, std::string> digestsBy(const std::string& tool, const std::vector<std::string>& files) {
    std::vector<std::string> arguments{tool};
    arguments.insert(arguments.end(), files.begin(), files.end());
    const auto result = TestSupport::runProgram(arguments);
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    std::map<std::string, std::string> digests;
    std::istringstream lines(result.output);
    // Each line holds a digest and a path split at whitespace, so the paths must contain no
    // spaces.
    for (std::string digest, file; lines >> digest >> file;) digests[file] = digest;
    return digests;
}

CryptoHasher hasherFor(const std::string& tool) {
    return tool == "md5sum" ? CryptoHasher::md5() : CryptoHasher::sha256();
}

} // namespace

TEST(CryptoHasher, MatchesCoreutilsForAnyLengthAndPieces) {
    TestSupport::TempDir dir;
    const auto data = pattern(1 << 20);
    std::vector<std::size_t> lengths;
    // Lengths 0 to 100 cross the places where padding changes: both algorithms use 64-byte blocks,
    // and from 55 to 56 bytes the padding spills into another block.
    for (std::size_t n = 0; n <= 100; ++n) lengths.push_back(n);
    lengths.push_back(data.size());

    std::vector<std::string> files;
    for (const auto length : lengths) {
        const std::string contents(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(length));
        files.push_back(dir.write("data" + std::to_string(length), contents).string());
    }

    for (const std::string tool : {"md5sum", "sha256sum"}) {
        // One run handles all files, which avoids starting a process for each length.
        const auto expected = digestsBy(tool, files);
        ASSERT_EQ(expected.size(), files.size()) << tool;
        for (std::size_t i = 0; i < lengths.size(); ++i) {
            const auto bytes = std::span(data).first(lengths[i]);
            for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{64}, std::size_t{65536}}) {
                // Single bytes are skipped for the 1 MiB input only, to save time.
                if (lengths[i] == data.size() && piece == 1) continue;
                CryptoHasher hasher = hasherFor(tool);
                // Length 100 with piece 64 gives updates of 64 and 36 bytes. Length 0 gives none,
                // so finalize then works on a fresh hasher.
                for (std::size_t at = 0; at < bytes.size(); at += piece)
                    hasher.update(bytes.subspan(at, std::min(piece, bytes.size() - at)));
                ASSERT_EQ(hasher.finalize(), expected.at(files[i])) << tool << " length " << lengths[i];
            }
        }
    }
}

TEST(CryptoHasher, CopiesAreIndependentAndFinalizeLeavesItUsable) {
    const auto data = pattern(200);
    auto hasher = CryptoHasher::sha256();
    hasher.update(std::span(data).first(100));
    const std::string half = hasher.finalize();
    EXPECT_EQ(hasher.finalize(), half);

    CryptoHasher copy = hasher;
    copy.update(std::span(data).subspan(100));
    // Feeding the copy must not disturb the original, which still stands at 100 bytes.
    EXPECT_EQ(hasher.finalize(), half);
    hasher.update(std::span(data).subspan(100));
    EXPECT_EQ(hasher.finalize(), copy.finalize());
    EXPECT_EQ(copy.finalize(), hash(HashAlgorithm::sha256, data));

    CryptoHasher assigned = CryptoHasher::md5();
    // Assignment replaces the algorithm along with the state: this MD5 hasher now gives a SHA-256
    // digest.
    assigned = copy;
    EXPECT_EQ(assigned.finalize(), copy.finalize());
}
