#pragma once

#include "SelvoApp/HandoffOptions.h"

#include "SelvoKit/Rating.h"
#include "SelvoKit/Shot.h"

#include <filesystem>
#include <optional>
#include <vector>

namespace SelvoApp {

using Shots = std::vector<SelvoKit::Shot>;

// Whether a copy takes a shot so rated: "picks" the picked ones, "rated" those with a star or more that are not
// rejects, any other choice every shot that is not a reject.
bool copyTakes(const SelvoKit::Rating& rating, const std::string& copyWhat);
// The shots a copy takes, in order.
Shots shotsToCopy(const Shots& shots, const SelvoKit::RatingsMap& ratings, const std::string& copyWhat);
// The shots flagged reject, in order.
Shots rejectShots(const Shots& shots, const SelvoKit::RatingsMap& ratings);

// What one hand-off works on, taken when it starts: later changes of the options, ratings or folders do not
// change it.
struct HandoffPlan {
    std::filesystem::path folder; // the open folder
    Shots shots;
    SelvoKit::RatingsMap ratings;
    Shots toCopy;
    Shots rejects;
    HandoffOptions options;
    std::optional<std::filesystem::path> destination;   // where the copies go
    std::optional<std::filesystem::path> sidecarFolder; // where sidecars go when the folder can't be written
    bool readOnly = false;                              // the open folder can't be written

    // Where the sidecars and the flags file go instead of the open folder: beside the copies, or the sidecar
    // folder; nothing while the folder can be written.
    std::optional<std::filesystem::path> sidecarTarget() const;
    // Whose sidecars are written: only the copied shots when they go beside the copies, else all.
    const Shots& sidecarShots() const;
    bool movesRejects() const { return options.moveRejects && !readOnly; }
    bool copies() const { return options.copy && destination.has_value(); }
};

} // namespace SelvoApp
