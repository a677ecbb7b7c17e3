#pragma once

#include "SelvoApp/HandoffPlan.h"

#include "SelvoKit/DriveReader.h"
#include "SelvoKit/HandoffMoves.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace SelvoApp {

// What a hand-off did: a line per finished step, the moves to put back, and the error that stopped it.
struct HandoffOutcome {
    std::vector<std::string> lines;
    std::vector<SelvoKit::Handoff::Move> moves;
    std::optional<std::string> failure;
};

// Carries out the plan's steps in their fixed order, stopping at the first that fails: sidecars and the flags
// file in the open folder, the verified copy, sidecars and the flags file into the sidecar target, moving the
// rejects. `progress` hears the copy's fractions on this thread; copies are read back through `readBack`.
HandoffOutcome carryOut(const HandoffPlan& plan, const std::function<void(double)>& progress,
                        const SelvoKit::ReadBack& readBack = {});

} // namespace SelvoApp
