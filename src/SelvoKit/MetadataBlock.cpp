/*
 * Joins scattered pieces of a file into one buffer for editing and turns the edits back into
 * patches at file offsets. Two copies of the bytes are kept, and addPatches() compares them. The
 * edits go through a span, which cannot change the length, so an index in the buffer always maps
 * to the same file byte.
 */
#include "SelvoKit/MetadataBlock.h"

#include <utility>

namespace SelvoKit {
namespace {

// Changed runs closer than this are written as one patch, the unchanged bytes between them included.
constexpr std::size_t joinedGap = 16;

} // namespace

// The original is declared before the edited copy and so is initialised first; it must copy the
// bytes before they are moved away.
MetadataBlock::MetadataBlock(std::vector<Piece> pieces, ByteKit::Bytes bytes)
    : pieces(std::move(pieces)), original(bytes), edited(std::move(bytes)) {}

std::optional<MetadataBlock> MetadataBlock::read(const ByteKit::ByteSource& source, std::vector<Piece> pieces,
                                                 std::uint64_t limit) {
    std::uint64_t total = 0;
    for (const Piece piece : pieces) {
        // Written with a subtraction because offset + length could overflow with values taken from
        // a damaged file.
        if (piece.offset > source.size() || piece.length > source.size() - piece.offset) return std::nullopt;
        // The total never exceeds the limit, so the difference cannot wrap. Checking before the
        // reserve below keeps a huge claimed length from being allocated.
        if (piece.length > limit - total) return std::nullopt;
        total += piece.length;
    }
    ByteKit::Bytes bytes;
    bytes.reserve(total);
    for (const Piece piece : pieces) {
        const auto part = source.read(piece.offset, piece.length);
        if (part.size() != piece.length) return std::nullopt;
        bytes.insert(bytes.end(), part.begin(), part.end());
    }
    return MetadataBlock(std::move(pieces), std::move(bytes));
}

void MetadataBlock::addPatches(std::vector<BytePatch>& patches) const {
    std::size_t pieceStart = 0;
    for (const Piece piece : pieces) {
        const std::size_t pieceEnd = pieceStart + piece.length;
        std::optional<std::size_t> runStart; // of the changed bytes being gathered
        std::size_t runEnd = 0;
        const auto flush = [&] {
            if (!runStart) return;
            const auto from = edited.begin() + static_cast<std::ptrdiff_t>(*runStart);
            // Turns the buffer index into a file offset. If a piece at file offset 500 follows one
            // of 100 bytes, index 107 becomes 500 + 7.
            patches.push_back({piece.offset + (*runStart - pieceStart),
                               ByteKit::Bytes(from, from + static_cast<std::ptrdiff_t>(runEnd - *runStart))});
        };
        for (std::size_t at = pieceStart; at < pieceEnd; ++at) {
            if (edited[at] == original[at]) continue;
            // runEnd is one past the last changed byte. With runEnd at 10, a change at 25 joins
            // the run (15 equal bytes between) and one at 26 starts a new patch.
            if (!runStart || at - runEnd >= joinedGap) {
                flush();
                runStart = at;
            }
            runEnd = at + 1;
        }
        // Ends the run with the piece, since the next piece may lie elsewhere in the file.
        flush();
        pieceStart = pieceEnd;
    }
}

} // namespace SelvoKit
