/*
 * Moves rejects aside by renames alone and can take those moves back. The whole plan is made and
 * checked before the first rename; then each shot's files are renamed as one group. The recorded
 * moves are all that undo needs, so they are returned even when a later step fails.
 */
#include "SelvoKit/HandoffMoves.h"

#include "ByteKit/FreeName.h"
#include "SelvoKit/FileError.h"
#include "SelvoKit/HandoffFailure.h"
#include "SelvoKit/HandoffPaths.h"

#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <unordered_set>

namespace SelvoKit::Handoff {
namespace {

struct ShotMoves {
    std::string shot;
    ByteKit::NameGroup files; // where each file lies → its place in the Rejected folder
};

std::vector<ShotMoves> planned(const std::vector<Shot>& shots, const std::filesystem::path& root) {
    const auto rejected = root / rejectedFolderName;
    std::vector<ShotMoves> plan;
    std::unordered_set<std::string> seen;
    for (const auto& shot : shots) {
        ShotMoves moves{shot.id, {}};
        for (const auto& file : handedFiles(shot)) {
            // The set spans all shots, so a file that two shots share moves once, with the first
            // of them.
            if (seen.insert(file.lexically_normal().native()).second)
                moves.files.emplace_back(file, rejected / relativePath(file, root));
        }
        if (!moves.files.empty()) plan.push_back(std::move(moves));
    }
    return plan;
}

// The device of the nearest folder that exists at or above `folder`.
std::optional<dev_t> deviceOfFolder(std::filesystem::path folder) {
    // The Rejected folder may not exist yet, so the walk climbs to the nearest parent that does,
    // whose device new folders would share. It ends where a path is its own parent, as "/" is.
    for (;; folder = folder.parent_path()) {
        struct stat status {};
        if (::stat(folder.c_str(), &status) == 0) return status.st_dev;
        if (folder == folder.parent_path()) return std::nullopt;
    }
}

// Why the plan cannot be carried out by renames alone, checked before anything moves.
std::optional<std::string> obstacle(const std::vector<ShotMoves>& plan) {
    for (const auto& shot : plan) {
        for (const auto& [file, wanted] : shot.files) {
            struct stat status {};
            // lstat looks at a symbolic link itself, since a rename moves the link and not its
            // target.
            if (::lstat(file.c_str(), &status) != 0) return lastFileError("Couldn't move", file).what();
            if (deviceOfFolder(wanted.parent_path()) != status.st_dev)
                return Failure::crossesVolumes(file.filename().string()).what();
        }
    }
    return std::nullopt;
}

} // namespace

MoveResult moveRejects(const std::vector<Shot>& shots, const std::filesystem::path& root) {
    const auto plan = planned(shots, root);
    MoveResult result;
    if ((result.failure = obstacle(plan))) return result;
    for (const auto& shot : plan) {
        for (const auto& [file, wanted] : shot.files) {
            std::error_code error;
            std::filesystem::create_directories(wanted.parent_path(), error);
            if (error) {
                result.failure = fileError(error, "Couldn't create the folder", wanted.parent_path()).what();
                return result;
            }
        }
        const auto renamed = ByteKit::renameGroupToFreeNames(shot.files);
        // A name that still equals the source marks a file that did not move. The moves are
        // recorded before the error is looked at, so those of a partly moved group can be undone
        // too.
        for (std::size_t i = 0; i < shot.files.size(); ++i) {
            if (renamed.names[i] != shot.files[i].first)
                result.moves.push_back({shot.files[i].first, renamed.names[i], shot.shot});
        }
        if (renamed.error) {
            result.failure = fileError(renamed.error, "Couldn't move", shot.files[renamed.failed].first).what();
            return result;
        }
    }
    return result;
}

UndoResult undo(const std::vector<Move>& moves) {
    UndoResult result;
    std::map<std::string, bool> allBack;
    // Every shot starts as fully back; a single file that does not return turns it false for good.
    for (const auto& move : moves) allBack.emplace(move.shot, true);
    result.shots = static_cast<std::int64_t>(allBack.size());

    for (auto move = moves.rbegin(); move != moves.rend(); ++move) {
        // Keeps the move for a later try and remembers only the first error. A taken place passes
        // nullopt, as it is no error.
        const auto stays = [&](std::optional<std::string> failure) {
            allBack[move->shot] = false;
            result.left.push_back(*move);
            if (failure && !result.failure) result.failure = std::move(failure);
        };
        // Nothing is left to put back, so the move is not kept in `left`, yet its shot does not
        // count as put back.
        if (!ByteKit::isTaken(move->to)) {
            allBack[move->shot] = false;
            continue;
        }
        if (ByteKit::isTaken(move->from)) {
            stays(std::nullopt);
            continue;
        }
        std::error_code error;
        std::filesystem::create_directories(move->from.parent_path(), error);
        if (error) {
            stays(fileError(error, "Couldn't create the folder", move->from.parent_path()).what());
            continue;
        }
        if (const auto renamed = ByteKit::renameWithoutReplacing(move->to, move->from)) {
            // The check above and the rename are separate steps, so another file can take the
            // place in between; that is treated like a place found taken.
            if (renamed == std::errc::file_exists) stays(std::nullopt); // taken meanwhile
            else stays(fileError(renamed, "Couldn't put back", move->from).what());
        }
    }
    // The loop ran from the last move to the first; reversing restores the original order, so
    // `left` can be passed to undo again.
    std::reverse(result.left.begin(), result.left.end());
    result.shotsPutBack = std::count_if(allBack.begin(), allBack.end(), [](const auto& shot) { return shot.second; });
    return result;
}

} // namespace SelvoKit::Handoff
