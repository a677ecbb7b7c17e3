/*
 * Pins the names of the hash algorithms, their JSON form and a few known digests. Raw names must
 * survive a round trip through fromRaw and JSON, and makeHasher must agree with the one-call hash
 * function.
 */
#include "HashKit/HashAlgorithm.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace HashKit;

TEST(HashAlgorithm, NamesAndRawValues) {
    struct Case {
        HashAlgorithm algorithm;
        const char* raw;
        const char* display;
    };
    // The order matters, because entry i is compared with entry i of allHashAlgorithms.
    const Case cases[] = {
        {HashAlgorithm::xxh64, "xxh64", "XXH64"},
        {HashAlgorithm::md5, "md5", "MD5"},
        {HashAlgorithm::sha256, "sha256", "SHA-256"},
    };
    ASSERT_EQ(allHashAlgorithms.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        EXPECT_EQ(allHashAlgorithms[i], c.algorithm);
        EXPECT_EQ(toRaw(c.algorithm), c.raw);
        EXPECT_EQ(mhlName(c.algorithm), c.raw);
        EXPECT_EQ(displayName(c.algorithm), c.display);
        EXPECT_EQ(fromRaw<HashAlgorithm>(c.raw), c.algorithm);
        EXPECT_EQ(nlohmann::json(c.algorithm), c.raw);
        EXPECT_EQ(nlohmann::json(c.raw).get<HashAlgorithm>(), c.algorithm);
    }
    // Matching is exact: another case, a display name or a trailing space is refused. fromRaw
    // answers with nullopt, whereas the JSON conversion throws, also for a value that is not a
    // string.
    for (const char* other : {"SHA256", "SHA-256", "XXH64", "sha-256", "", "md5 "})
        EXPECT_EQ(fromRaw<HashAlgorithm>(other), std::nullopt) << other;
    EXPECT_THROW(nlohmann::json("SHA256").get<HashAlgorithm>(), nlohmann::json::exception);
    EXPECT_THROW(nlohmann::json(1).get<HashAlgorithm>(), nlohmann::json::exception);
}

TEST(HashAlgorithm, HashesOfEmptyData) {
    // Hashing nothing is valid and gives each algorithm's well-known empty digest.
    EXPECT_EQ(hash(HashAlgorithm::xxh64, {}), "ef46db3751d8e999");
    EXPECT_EQ(hash(HashAlgorithm::md5, {}), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(hash(HashAlgorithm::sha256, {}), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST(HashAlgorithm, MadeHashersStream) {
    const std::uint8_t abc[] = {'a', 'b', 'c'};
    for (const auto algorithm : allHashAlgorithms) {
        const auto hasher = makeHasher(algorithm);
        // The input is split as "a" and "bc".
        hasher->update(std::span(abc).first(1));
        hasher->update(std::span(abc).subspan(1));
        EXPECT_EQ(hasher->finalize(), hash(algorithm, abc)) << toRaw(algorithm);
    }
    // The loop compares the library only with itself, so this known MD5 digest ties it to the
    // standard.
    EXPECT_EQ(hash(HashAlgorithm::md5, abc), "900150983cd24fb0d6963f7d28e17f72");
}
