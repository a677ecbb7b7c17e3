/*
 * Maps the hash algorithms to their names and back, and builds the hasher for one. Text lookup,
 * JSON reading and JSON writing go through `toRaw`, so one table decides which spellings are
 * accepted and written.
 */
#include "HashKit/HashAlgorithm.h"

#include "HashKit/CryptoHasher.h"
#include "HashKit/XXH64.h"

#include <nlohmann/json.hpp>

namespace HashKit {
namespace {

// Both tables are indexed by the enumerator's numeric value, so their order must follow the enum:
// md5 is 1 and gives raws[1]. A new algorithm needs an entry in both, in `allHashAlgorithms` and
// in the switch of `makeHasher`.
constexpr std::array<std::string_view, 3> raws{"xxh64", "md5", "sha256"};
constexpr std::array<std::string_view, 3> displayNames{"XXH64", "MD5", "SHA-256"};

std::size_t index(HashAlgorithm algorithm) { return static_cast<std::size_t>(algorithm); }

} // namespace

std::string_view toRaw(HashAlgorithm algorithm) { return raws[index(algorithm)]; }

template <>
std::optional<HashAlgorithm> fromRaw<HashAlgorithm>(std::string_view raw) {
    for (const auto algorithm : allHashAlgorithms) {
        if (toRaw(algorithm) == raw) return algorithm;
    }
    return std::nullopt;
}

std::string_view displayName(HashAlgorithm algorithm) { return displayNames[index(algorithm)]; }

std::string_view mhlName(HashAlgorithm algorithm) { return toRaw(algorithm); }

std::unique_ptr<StreamingHasher> makeHasher(HashAlgorithm algorithm) {
    switch (algorithm) {
    case HashAlgorithm::xxh64:
        return std::make_unique<XXH64>(0);
    case HashAlgorithm::md5:
        return std::make_unique<CryptoHasher>(CryptoHasher::md5());
    case HashAlgorithm::sha256:
        return std::make_unique<CryptoHasher>(CryptoHasher::sha256());
    }
    // Reached only by a value outside the enumerators.
    return nullptr;
}

std::string hash(HashAlgorithm algorithm, std::span<const std::uint8_t> data) {
    const auto hasher = makeHasher(algorithm);
    hasher->update(data);
    return hasher->finalize();
}

void to_json(nlohmann::json& json, HashAlgorithm algorithm) { json = toRaw(algorithm); }

void from_json(const nlohmann::json& json, HashAlgorithm& algorithm) {
    // A value that is not text becomes nullopt, so a wrong type and an unknown name end in the
    // same error, with `algorithm` left untouched.
    const auto decoded = json.is_string() ? fromRaw<HashAlgorithm>(json.get_ref<const std::string&>()) : std::nullopt;
    if (!decoded) throw nlohmann::json::type_error::create(302, "hash algorithm: unknown value", &json);
    algorithm = *decoded;
}

} // namespace HashKit
