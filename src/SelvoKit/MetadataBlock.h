#pragma once

#include "ByteKit/ByteSource.h"
#include "ByteKit/Bytes.h"
#include "SelvoKit/LocationRemoval.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace SelvoKit {

// The bytes of one metadata item, gathered from one or more places in a file (a JPEG segment's body, the
// extents of a HEIF item), to be edited in memory; what the edits changed comes back as patches at the
// file's own offsets.
class MetadataBlock {
public:
    struct Piece {
        std::uint64_t offset = 0;
        std::uint64_t length = 0;
    };

    // Reads the pieces in order. Nothing when one reaches past the end of the source or they come to more
    // than `limit` bytes; the source's read errors pass out.
    static std::optional<MetadataBlock> read(const ByteKit::ByteSource& source, std::vector<Piece> pieces,
                                             std::uint64_t limit);

    std::span<std::uint8_t> bytes() { return edited; }

    // The changed bytes as patches, in order: runs with only a few unchanged bytes between them joined, and
    // split where they cross from one piece to the next.
    void addPatches(std::vector<BytePatch>& patches) const;

private:
    MetadataBlock(std::vector<Piece> pieces, ByteKit::Bytes bytes);

    std::vector<Piece> pieces;
    ByteKit::Bytes original;
    ByteKit::Bytes edited;
};

} // namespace SelvoKit
