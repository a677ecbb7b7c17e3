#pragma once

#include "ByteKit/ByteSource.h"

#include <atomic>
#include <cstdint>
#include <limits>

namespace TestSupport {

// A file of `size` bytes that holds `start` at its beginning and zeros after it, without storing them. Reads
// reaching past `failAt` fail, as on a card pulled out; the bytes handed out are counted.
class PaddedSource final : public ByteKit::ByteSource {
public:
    PaddedSource(ByteKit::Bytes start, std::uint64_t size,
                 std::uint64_t failAt = std::numeric_limits<std::uint64_t>::max())
        : start(std::move(start)), total(size), failAt(failAt) {}

    std::uint64_t size() const override { return total; }
    long badReads() const override { return 0; }
    std::string descriptionForReport() const override { return "padded"; }
    ByteKit::Bytes read(std::uint64_t offset, std::size_t count) const override;

    std::uint64_t bytesRead() const { return handedOut; }

private:
    ByteKit::Bytes start;
    std::uint64_t total;
    std::uint64_t failAt;
    mutable std::atomic<std::uint64_t> handedOut{0};
};

} // namespace TestSupport
