#pragma once

#include "SelvoKit/Shot.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace SelvoKit::Handoff {

// The folder inside the opened folder that rejects are moved into; the folder scan never enters it.
inline constexpr std::string_view rejectedFolderName = "Rejected";

// One file moved aside.
struct Move {
    std::filesystem::path from; // where it was
    std::filesystem::path to;   // where it is now
    std::string shot;           // the id of the shot it belongs to

    bool operator==(const Move&) const = default;
};

struct MoveResult {
    std::vector<Move> moves;            // every move made, in order, also when a later one failed
    std::optional<std::string> failure; // the description of the error that stopped the moving
};

struct UndoResult {
    std::int64_t shotsPutBack = 0;      // shots all of whose files went back
    std::int64_t shots = 0;             // the shots the moves belong to
    std::vector<Move> left;             // moves still in the Rejected folder: their place was taken, or an error
    std::optional<std::string> failure; // the description of the first error
};

// Moves the shots' files and their existing sidecars into the Rejected folder, mirroring the folders below
// `root`; the files of one shot keep one stem there ("IMG_0042 2.CR3" and "IMG_0042 2.JPG" when the name is
// taken). Nothing is copied, deleted or replaced: when a file and the Rejected folder lie on different file
// systems, nothing moves at all.
MoveResult moveRejects(const std::vector<Shot>& shots, const std::filesystem::path& root);

// Moves the files back, the last first, re-creating folders that went missing. A file whose place is taken
// stays where it is; one no longer in the Rejected folder is passed over; an error does not stop the others.
UndoResult undo(const std::vector<Move>& moves);

} // namespace SelvoKit::Handoff
