/*
 * Computes XXH64 incrementally. Input is cut into 32-byte stripes that feed four 64-bit
 * accumulators, while a remainder waits in `pending` until later bytes complete it. `value`
 * combines the accumulators, the total length and the waiting bytes in a local variable, so
 * feeding can go on after it. The arithmetic wraps modulo 2^64, and the digest depends on the
 * exact constants, rotations and order of steps.
 */
#include "HashKit/XXH64.h"

#include <bit>
#include <cstdio>
#include <cstring>

namespace HashKit {
namespace {

constexpr std::uint64_t prime1 = 0x9E3779B185EBCA87ULL;
constexpr std::uint64_t prime2 = 0xC2B2AE3D27D4EB4FULL;
constexpr std::uint64_t prime3 = 0x165667B19E3779F9ULL;
constexpr std::uint64_t prime4 = 0x85EBCA77C2B2AE63ULL;
constexpr std::uint64_t prime5 = 0x27D4EB2F165667C5ULL;

// Copying with memcpy allows any alignment of the caller's bytes; the swap on big-endian machines
// keeps digests the same across platforms.
template <typename T>
inline T readLittleEndian(const std::uint8_t* bytes) {
    T value;
    std::memcpy(&value, bytes, sizeof value);
    if constexpr (std::endian::native == std::endian::big) {
        if constexpr (sizeof(T) == 8) value = __builtin_bswap64(value);
        else value = __builtin_bswap32(value);
    }
    return value;
}

inline std::uint64_t round(std::uint64_t accumulator, std::uint64_t lane) {
    accumulator += lane * prime2;
    accumulator = std::rotl(accumulator, 31);
    return accumulator * prime1;
}

inline std::uint64_t merge(std::uint64_t hash, std::uint64_t accumulator) {
    hash ^= round(0, accumulator);
    return hash * prime1 + prime4;
}

} // namespace

XXH64::XXH64(std::uint64_t seed)
    : seed(seed), v1(seed + prime1 + prime2), v2(seed + prime2), v3(seed), v4(seed - prime1) {}

void XXH64::consume(const std::uint8_t* bytes) {
    v1 = round(v1, readLittleEndian<std::uint64_t>(bytes));
    v2 = round(v2, readLittleEndian<std::uint64_t>(bytes + 8));
    v3 = round(v3, readLittleEndian<std::uint64_t>(bytes + 16));
    v4 = round(v4, readLittleEndian<std::uint64_t>(bytes + 24));
}

void XXH64::update(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return;
    total += bytes.size();
    const std::uint8_t* next = bytes.data();
    std::size_t left = bytes.size();

    // An earlier remainder is topped up first. With 10 bytes waiting and 50 arriving, 22 complete
    // the stripe; the other 28 are too few for another and become the new remainder. On return
    // `pendingCount` is below 32 again.
    if (pendingCount > 0) {
        const std::size_t taken = std::min(left, stripe - pendingCount);
        std::memcpy(pending.data() + pendingCount, next, taken);
        pendingCount += taken;
        next += taken;
        left -= taken;
        if (pendingCount < stripe) return;
        consume(pending.data());
        pendingCount = 0;
    }
    for (; left >= stripe; next += stripe, left -= stripe) consume(next);
    if (left > 0) {
        std::memcpy(pending.data(), next, left);
        pendingCount = left;
    }
}

std::uint64_t XXH64::value() const {
    std::uint64_t hash;
    // Tests the total, not `pendingCount`: after exactly 32 bytes nothing waits, yet the
    // accumulators hold data. Below 32 bytes they were never fed, so the hash starts from the
    // seed.
    if (total >= stripe) {
        hash = std::rotl(v1, 1) + std::rotl(v2, 7) + std::rotl(v3, 12) + std::rotl(v4, 18);
        hash = merge(hash, v1);
        hash = merge(hash, v2);
        hash = merge(hash, v3);
        hash = merge(hash, v4);
    } else {
        hash = seed + prime5;
    }
    hash += total;

    const std::uint8_t* tail = pending.data();
    std::size_t left = pendingCount;
    // The tail goes in steps of 8, then 4, then 1 byte: 13 waiting bytes take one of each.
    for (; left >= 8; tail += 8, left -= 8) {
        hash ^= round(0, readLittleEndian<std::uint64_t>(tail));
        hash = std::rotl(hash, 27) * prime1 + prime4;
    }
    if (left >= 4) {
        hash ^= std::uint64_t{readLittleEndian<std::uint32_t>(tail)} * prime1;
        hash = std::rotl(hash, 23) * prime2 + prime3;
        tail += 4;
        left -= 4;
    }
    for (; left > 0; ++tail, --left) {
        hash ^= *tail * prime5;
        hash = std::rotl(hash, 11) * prime1;
    }

    // The closing shifts carry high bits down and the multiplications carry low bits up, so late
    // input affects the whole result.
    hash ^= hash >> 33;
    hash *= prime2;
    hash ^= hash >> 29;
    hash *= prime3;
    hash ^= hash >> 32;
    return hash;
}

std::string XXH64::finalize() const {
    // Sixteen digits and the terminating zero; %016 keeps leading zeros, so the length never
    // varies.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value()));
    return text;
}

} // namespace HashKit
