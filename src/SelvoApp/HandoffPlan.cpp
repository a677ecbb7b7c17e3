/*
 * Decides which shots a hand-off copies or moves and where its sidecars go. The free functions
 * pick shots by their rating and keep the given order; the plan's methods answer from its own
 * fields alone, so they give the same answer throughout a run.
 */
#include "SelvoApp/HandoffPlan.h"

namespace SelvoApp {

using SelvoKit::Rating;

bool copyTakes(const Rating& rating, const std::string& copyWhat) {
    if (copyWhat == "picks") return rating.flag == Rating::Flag::pick;
    // A reject with 3 stars stays out, whatever its stars.
    if (copyWhat == "rated") return rating.stars >= 1 && rating.flag != Rating::Flag::reject;
    return rating.flag != Rating::Flag::reject;
}

Shots shotsToCopy(const Shots& shots, const SelvoKit::RatingsMap& ratings, const std::string& copyWhat) {
    Shots chosen;
    for (const auto& shot : shots) {
        if (copyTakes(SelvoKit::ratingOf(ratings, shot.id), copyWhat)) chosen.push_back(shot);
    }
    return chosen;
}

Shots rejectShots(const Shots& shots, const SelvoKit::RatingsMap& ratings) {
    Shots rejects;
    for (const auto& shot : shots) {
        if (SelvoKit::ratingOf(ratings, shot.id).flag == Rating::Flag::reject) rejects.push_back(shot);
    }
    return rejects;
}

std::optional<std::filesystem::path> HandoffPlan::sidecarTarget() const {
    if (!readOnly) return std::nullopt;
    return options.copy ? destination : sidecarFolder;
}

// The result refers into the plan and is valid only while the plan lives.
const Shots& HandoffPlan::sidecarShots() const { return readOnly && options.copy ? toCopy : shots; }

} // namespace SelvoApp
