#pragma once

#include "SelvoKit/HandoffPaths.h"
#include "SelvoKit/Rating.h"
#include "SelvoKit/Shot.h"

#include <cstdint>
#include <filesystem>
#include <vector>

namespace SelvoKit::Handoff {

// Writes the rating of every shot with a RAW file that is rated or already has a sidecar into the sidecar beside
// that RAW file (XMPSidecar::write: merged into an existing one); returns how many. Stops at the first
// sidecar that cannot be written, with its error.
std::int64_t writeSidecars(const std::vector<Shot>& shots, const RatingsMap& ratings);

// The same into a mirror of the folders below `root` inside `into`: each sidecar goes where the RAW file lies
// in `placed` (the copies of a verified copy), else at its mirror place. A sidecar of the shoot is copied there
// first when none stands there yet, so that everything else it holds is kept; the shoot's own are not changed.
std::int64_t writeSidecars(const std::vector<Shot>& shots, const RatingsMap& ratings,
                           const std::filesystem::path& root, const std::filesystem::path& into,
                           const Placements& placed = {});

} // namespace SelvoKit::Handoff
