#pragma once

#include "ByteKit/ByteSource.h"
#include "MediaKit/Box.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace MediaKit {

// Reads box headers and payloads through a byte source, tolerating damaged and cut-off files: a header that
// cannot be read is absent, a box reaching past its limit is cut to it and marked truncated. Read errors of
// the source pass out unchanged.
class BoxReader {
public:
    // Payloads (and whole boxes) of this many bytes or more are refused rather than read.
    static constexpr std::uint64_t largestRead = std::uint64_t{1} << 29;

    explicit BoxReader(std::shared_ptr<const ByteKit::ByteSource> source);

    const std::shared_ptr<const ByteKit::ByteSource>& source() const { return source_; }
    std::uint64_t size() const { return source_->size(); }

    ByteKit::Bytes data(std::uint64_t offset, std::size_t count) const;

    // The box header at `offset`, read against `limit` (the source's size when absent or larger).
    std::optional<Box> box(std::uint64_t offset, std::optional<std::uint64_t> limit = std::nullopt) const;

    // The header at the start of `bytes` of a box at `offset` with `room` bytes up to its limit, whatever its
    // type: nothing when its size cannot be read or is too small, cut to the room and marked truncated when it
    // reaches past.
    static std::optional<Box> header(std::span<const std::uint8_t> bytes, std::uint64_t offset, std::uint64_t room);

    // The boxes from `from` up to `to`, in order; the walk stops at the first unreadable header and after a
    // truncated box.
    std::vector<Box> children(std::uint64_t from, std::uint64_t to) const;

    // The boxes inside a box's payload, after `skip` payload bytes.
    std::vector<Box> children(const Box& box, std::uint64_t skip = 0) const;

    // Throw MediaError::malformed for a box whose payload (or whole) is implausibly large.
    ByteKit::Bytes payload(const Box& box) const;
    ByteKit::Bytes whole(const Box& box) const;

private:
    std::shared_ptr<const ByteKit::ByteSource> source_;
};

} // namespace MediaKit
