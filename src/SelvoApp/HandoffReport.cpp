/*
 * Words the result of each hand-off step as text for the user. The functions only read the results
 * they are given and touch neither files nor shared state. Counts of zero drop the optional
 * sentences, so a plain run gives a short line.
 */
#include "SelvoApp/HandoffReport.h"

#include "SelvoApp/Counted.h"

#include <set>

namespace SelvoApp::HandoffReport {

std::string sidecars(std::int64_t written) { return "Ratings written for " + counted(written, "RAW file") + "."; }

std::string sidecars(std::int64_t written, const std::filesystem::path& target) {
    // Only the last part of the path is named: a target /media/disk/Export is reported as Export.
    return "Ratings written for " + counted(written, "RAW file") + " in " + target.filename().string() + ".";
}

std::string flags(const SelvoKit::Handoff::FlagsListResult& listed) {
    std::string line = "Picks and rejects marked for Lightroom (" + counted(listed.shots, "photo") +
                       "). In Lightroom Classic, select them and choose Library ▸ Plug-in Extras ▸ Apply Selvo "
                       "Picks and Rejects.";
    // One file and several need different verbs and pronouns, hence two branches; with none left
    // out, neither sentence is added.
    if (listed.leftOut == 1) line += " 1 file was left out: its name holds a tab or a line break.";
    if (listed.leftOut > 1)
        line += " " + std::to_string(listed.leftOut) + " files were left out: their names hold a tab or a line break.";
    return line;
}

std::string copy(const SelvoKit::Handoff::CopyResult& copied, const std::filesystem::path& destination) {
    std::string line = "Copied " + counted(copied.files, "file") + " to " + destination.filename().string() +
                       ", each checked against the original.";
    if (copied.alreadyThere > 0) line += " " + std::to_string(copied.alreadyThere) + " were already there.";
    if (copied.locationRemoved > 0) line += " Location removed from " + std::to_string(copied.locationRemoved) + ".";
    if (copied.locationKept > 0)
        line += " Location could not be removed from " + std::to_string(copied.locationKept) + ".";
    return line;
}

std::string moved(std::int64_t rejects) {
    return "Moved " + counted(rejects, "reject") + " into the Rejected folder.";
}

std::string movedBeforeFailure(const std::vector<SelvoKit::Handoff::Move>& moves) {
    // One shot can account for several moves, so ids are gathered in a set: moves of shots A, A
    // and B count as 2 rejects, not 3.
    std::set<std::string> shots;
    for (const auto& move : moves) shots.insert(move.shot);
    // The empty text tells the caller that there is nothing to add to its error message.
    if (shots.empty()) return {};
    const auto count = static_cast<std::int64_t>(shots.size());
    return counted(count, "reject") + (count == 1 ? " was" : " were") +
           " moved into the Rejected folder before it stopped.";
}

std::string putBack(const SelvoKit::Handoff::UndoResult& undone) {
    // Compares shots, not files; with 3 of 5 put back, the longer line below is used.
    if (undone.shotsPutBack == undone.shots) return "Rejects put back.";
    return std::to_string(undone.shotsPutBack) + " of " + counted(undone.shots, "reject") +
           " put back; the rest are still in the Rejected folder.";
}

} // namespace SelvoApp::HandoffReport
