/*
 * Compares the streaming hasher with libxxhash, using the same bytes and seed for both.
 * fedInPieces splits the input by a plan, and the result must match the library's one-call hash
 * whatever the plan. The alias Hasher keeps the class apart from the C function, which is written
 * ::XXH64.
 */
#include "HashKit/XXH64.h"

#include <gtest/gtest.h>
#include <xxhash.h>

#include <cstdio>
#include <vector>

using Hasher = HashKit::XXH64;

namespace {

std::vector<std::uint8_t> pattern(std::size_t n) {
    std::vector<std::uint8_t> bytes(n);
    std::uint32_t state = 12345;
    for (auto& byte : bytes) {
        // Unsigned arithmetic wraps around by definition, so the sequence is the same on every
        // run. The byte comes from bits 16 to 23, since the lowest bits of such a generator repeat
        // quickly.
        state = state * 1103515245 + 12345;
        byte = static_cast<std::uint8_t>(state >> 16);
    }
    return bytes;
}

// Feeds `bytes` in pieces of the given sizes, over and over, until all are fed.
Hasher fedInPieces(std::span<const std::uint8_t> bytes, std::uint64_t seed, const std::vector<std::size_t>& pieces) {
    Hasher hasher(seed);
    std::size_t at = 0;
    for (std::size_t i = 0; at < bytes.size(); ++i) {
        // The last piece is cut to what remains: 20 bytes with the plan {7} go in as 7, 7 and 6.
        // SIZE_MAX therefore means everything at once.
        const std::size_t n = std::min(pieces[i % pieces.size()], bytes.size() - at);
        hasher.update(bytes.subspan(at, n));
        at += n;
    }
    return hasher;
}

std::string hex(unsigned long long value) {
    // Sixteen digits and the terminating zero.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", value);
    return text;
}

// XXH64 works on 32-byte stripes, so 31, 32 and 33 stop just short of, at and just past a stripe.
// The mixed plan changes how much is left over from one call to the next.
const std::vector<std::vector<std::size_t>> piecePlans = {
    {1}, {7}, {31}, {32}, {33}, {SIZE_MAX}, {3, 64, 1, 29, 100, 32, 5}, {65536},
};

} // namespace

TEST(XXH64, MatchesLibxxhashForAnyLengthAndPieces) {
    const auto data = pattern(1 << 20);
    std::vector<std::size_t> lengths;
    for (std::size_t n = 0; n <= 100; ++n) lengths.push_back(n);
    lengths.push_back(data.size());

    for (const std::uint64_t seed : {std::uint64_t{0}, std::uint64_t{0x9E3779B97F4A7C15}}) {
        for (const auto length : lengths) {
            const auto bytes = std::span(data).first(length);
            const auto expected = XXH64_hash_t{::XXH64(bytes.data(), bytes.size(), seed)};
            for (const auto& pieces : piecePlans) {
                // Judging by the first size also skips the mixed plan, which starts with 3.
                if (length == data.size() && pieces.front() < 7) continue; // byte-at-a-time over 1 MiB is slow
                const auto hasher = fedInPieces(bytes, seed, pieces);
                ASSERT_EQ(hasher.value(), expected) << "length " << length << " seed " << seed << " pieces "
                                                    << pieces.front();
                ASSERT_EQ(hasher.finalize(), hex(expected));
            }
        }
    }
}

TEST(XXH64, EmptyInputGivesThePublishedDigest) {
    Hasher hasher(0);
    // An empty update must change nothing.
    hasher.update({});
    EXPECT_EQ(hasher.finalize(), "ef46db3751d8e999");
    EXPECT_EQ(Hasher(1).value(), ::XXH64(nullptr, 0, 1));
}

TEST(XXH64, SmallDigestsKeepTheirLeadingZeros) {
    // Searches for a seed whose empty digest is below 2^60, so that its first of 16 hex digits is
    // 0. Printing without padding would lose that digit.
    std::uint64_t seed = 0;
    while (::XXH64(nullptr, 0, seed) >= (std::uint64_t{1} << 60)) ++seed;
    const std::string text = Hasher(seed).finalize();
    EXPECT_EQ(text.size(), 16u);
    EXPECT_EQ(text[0], '0');
    EXPECT_EQ(text, hex(::XXH64(nullptr, 0, seed)));
}

TEST(XXH64, FinalizeLeavesTheHasherUsable) {
    const auto data = pattern(100);
    Hasher hasher(0);
    hasher.update(std::span(data).first(40));
    EXPECT_EQ(hasher.finalize(), hasher.finalize());
    EXPECT_EQ(hasher.value(), ::XXH64(data.data(), 40, 0));

    // After 40 bytes, one stripe is processed and 8 bytes wait for the next. The copy needs its
    // own share of both, or feeding the original would change it.
    const Hasher copy = hasher;
    hasher.update(std::span(data).subspan(40));
    EXPECT_EQ(hasher.value(), ::XXH64(data.data(), 100, 0));
    EXPECT_EQ(copy.value(), ::XXH64(data.data(), 40, 0));
}
