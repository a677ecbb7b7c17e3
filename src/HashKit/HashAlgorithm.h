#pragma once

#include "HashKit/StreamingHasher.h"

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace HashKit {

enum class HashAlgorithm { xxh64, md5, sha256 };

inline constexpr std::array<HashAlgorithm, 3> allHashAlgorithms{HashAlgorithm::xxh64, HashAlgorithm::md5,
                                                                HashAlgorithm::sha256};

// "xxh64", "md5", "sha256"; reading is exact and case-sensitive.
std::string_view toRaw(HashAlgorithm algorithm);
template <class Enumeration>
std::optional<Enumeration> fromRaw(std::string_view raw);
template <>
std::optional<HashAlgorithm> fromRaw<HashAlgorithm>(std::string_view raw);

// "XXH64", "MD5", "SHA-256".
std::string_view displayName(HashAlgorithm algorithm);
// The name in media hash lists: the raw value.
std::string_view mhlName(HashAlgorithm algorithm);

// A fresh hasher: XXH64 with seed 0, MD5 or SHA-256.
std::unique_ptr<StreamingHasher> makeHasher(HashAlgorithm algorithm);

// The digest of `data` fed in one piece.
std::string hash(HashAlgorithm algorithm, std::span<const std::uint8_t> data);

// JSON: the raw value as text; reading throws on anything else.
void to_json(nlohmann::json& json, HashAlgorithm algorithm);
void from_json(const nlohmann::json& json, HashAlgorithm& algorithm);

} // namespace HashKit
