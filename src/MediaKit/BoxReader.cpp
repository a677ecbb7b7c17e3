/*
 * Finds boxes by their size and type fields. box() settles the limit and reads the bytes, header()
 * decodes them without touching the source, and children() strings box() calls together, each
 * starting where the last box ended. payload() and whole() fetch contents under a size cap.
 */
#include "MediaKit/BoxReader.h"

#include "MediaKit/BigEndian.h"
#include "MediaKit/MediaError.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace MediaKit {
namespace {

constexpr std::uint64_t maxOffset = std::numeric_limits<std::uint64_t>::max();

ByteKit::Bytes readCapped(const ByteKit::ByteSource& source, const Box& box, std::uint64_t offset,
                          std::uint64_t count) {
    // Tested before the read, so a damaged size field cannot demand a huge buffer.
    if (count >= BoxReader::largestRead) throw MediaError::malformed(box.type.description() + " box is implausibly large");
    return source.read(offset, static_cast<std::size_t>(count));
}

} // namespace

BoxReader::BoxReader(std::shared_ptr<const ByteKit::ByteSource> source) : source_(std::move(source)) {}

ByteKit::Bytes BoxReader::data(std::uint64_t offset, std::size_t count) const { return source_->read(offset, count); }

std::optional<Box> BoxReader::box(std::uint64_t offset, std::optional<std::uint64_t> limit) const {
    const std::uint64_t end = std::min(limit.value_or(maxOffset), source_->size());
    // Written as a subtraction because offset + 8 could wrap; testing end < 8 first keeps the
    // subtraction from wrapping too.
    if (end < 8 || offset > end - 8) return std::nullopt;
    const std::optional<Box> found = header(source_->read(offset, 16), offset, end - offset);
    // header() accepts any type, so this test is what stops a walk that has run into bytes that
    // are not boxes.
    if (!found || !found->type.isPlausible()) return std::nullopt;
    return found;
}

std::optional<Box> BoxReader::header(std::span<const std::uint8_t> bytes, std::uint64_t offset, std::uint64_t room) {
    if (bytes.size() < 8) return std::nullopt;
    Box box;
    box.type = FourCC(be32(bytes, 4));
    box.offset = offset;

    const std::uint32_t size32 = be32(bytes, 0);
    std::uint64_t size = size32;
    // Size 1 means that the real size follows the type as 64 bits, which makes the header 16 bytes
    // long.
    if (size32 == 1) {
        if (bytes.size() < 16 || room < 16) return std::nullopt;
        size = be64(bytes, 8);
        box.headerSize = 16;
        if (size < 16) return std::nullopt;
    } else if (size32 == 0) {
        // Size 0 means that the box runs up to the limit, so it never counts as truncated.
        size = room;
    } else if (size32 < 8) {
        return std::nullopt;
    }

    // A box of 100 bytes with room for 60 gets size 60 and the truncated mark.
    box.truncated = size > room;
    box.size = box.truncated ? room : size;
    return box;
}

std::vector<Box> BoxReader::children(std::uint64_t from, std::uint64_t to) const {
    std::vector<Box> boxes;
    std::uint64_t position = from;
    // Every box found is at least 8 bytes long, so the position moves on with each turn and the
    // loop ends.
    while (to >= 8 && position <= to - 8) {
        const auto next = box(position, to);
        if (!next) break;
        boxes.push_back(*next);
        if (next->truncated) break;
        position = next->end();
    }
    return boxes;
}

std::vector<Box> BoxReader::children(const Box& box, std::uint64_t skip) const {
    if (box.size < static_cast<std::uint64_t>(box.headerSize) || skip > box.payloadSize()) return {};
    if (box.offset > maxOffset - box.size) return {};
    return children(box.payloadOffset() + skip, box.end());
}

ByteKit::Bytes BoxReader::payload(const Box& box) const {
    const auto header = static_cast<std::uint64_t>(box.headerSize);
    if (box.size < header || box.offset > maxOffset - header) return {};
    return readCapped(*source_, box, box.payloadOffset(), box.payloadSize());
}

ByteKit::Bytes BoxReader::whole(const Box& box) const { return readCapped(*source_, box, box.offset, box.size); }

} // namespace MediaKit
