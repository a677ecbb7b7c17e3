#pragma once

#include "HashKit/StreamingHasher.h"

#include <array>
#include <cstdint>

namespace HashKit {

// Streaming XXH64, the 64-bit member of the xxHash family. `update` never allocates: whole 32-byte stripes
// are read straight from the caller's bytes and only a tail of under 32 bytes is kept.
class XXH64 final : public StreamingHasher {
public:
    explicit XXH64(std::uint64_t seed = 0);

    void update(std::span<const std::uint8_t> bytes) override;

    // The digest so far; the hasher can be fed more afterwards.
    std::uint64_t value() const;
    // value() as 16 lowercase hexadecimal digits.
    std::string finalize() const override;

private:
    static constexpr std::size_t stripe = 32;

    void consume(const std::uint8_t* stripeStart);

    std::uint64_t seed;
    std::uint64_t v1, v2, v3, v4;
    std::uint64_t total = 0;
    std::array<std::uint8_t, stripe> pending{};
    std::size_t pendingCount = 0;
};

} // namespace HashKit
