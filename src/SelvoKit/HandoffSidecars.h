#pragma once

#include "SelvoKit/HandoffPaths.h"
#include "SelvoKit/Rating.h"
#include "SelvoKit/Shot.h"

#include <cstdint>
#include <filesystem>
#include <vector>

namespace SelvoKit::Handoff {

// Writes the rating of every shot with a RAW file that is rated or already has a sidecar into the sidecar beside
// that RAW file (as XMPSidecar::write does: merged into an existing one, left alone when it already carries the
// rating); returns how many. The sidecars are written together, after every one of them has been prepared: a
// sidecar that cannot take its rating (XMPSidecar::Failure) stops the call before anything is written.
std::int64_t writeSidecars(const std::vector<Shot>& shots, const RatingsMap& ratings);

// The same into a mirror of the folders below `root` inside `into`: each sidecar goes where the RAW file lies
// in `placed` (the copies of a verified copy), else at its mirror place. When the shoot has a sidecar, the
// new sidecar there starts from it, so that everything else it holds is kept; the shoot's own are not changed,
// and a sidecar already in the mirror is merged into, never replaced by the shoot's.
std::int64_t writeSidecars(const std::vector<Shot>& shots, const RatingsMap& ratings,
                           const std::filesystem::path& root, const std::filesystem::path& into,
                           const Placements& placed = {});

} // namespace SelvoKit::Handoff
