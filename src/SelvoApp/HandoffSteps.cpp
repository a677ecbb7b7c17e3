/*
 * Carries out a hand-off plan and gathers a report line for each finished step. carryOut() picks
 * between writing in the open folder and writing into a separate target, and moves the rejects
 * last, when the other steps have read the files at their old places. An exception ends the run
 * but keeps the lines gathered so far, so an outcome can hold both a report and a failure.
 */
#include "SelvoApp/HandoffSteps.h"

#include "SelvoApp/HandoffReport.h"

#include "SelvoKit/HandoffCopy.h"
#include "SelvoKit/HandoffFlags.h"
#include "SelvoKit/HandoffSidecars.h"

#include <exception>

namespace SelvoApp {

namespace Handoff = SelvoKit::Handoff;

namespace {

void writeInPlace(const HandoffPlan& plan, HandoffOutcome& outcome) {
    if (plan.options.sidecars)
        outcome.lines.push_back(HandoffReport::sidecars(Handoff::writeSidecars(plan.shots, plan.ratings)));
    if (plan.options.lightroomFlags)
        outcome.lines.push_back(HandoffReport::flags(Handoff::writeFlagsList(plan.shots, plan.ratings, plan.folder)));
}

void writeInto(const HandoffPlan& plan, const std::filesystem::path& target, const Handoff::Placements& placed,
               HandoffOutcome& outcome) {
    const auto& shots = plan.sidecarShots();
    if (plan.options.sidecars) {
        // The target overload also takes the open folder and the placements, which are empty
        // unless the copies went to this same target.
        const auto written = Handoff::writeSidecars(shots, plan.ratings, plan.folder, target, placed);
        outcome.lines.push_back(HandoffReport::sidecars(written, target));
    }
    if (plan.options.lightroomFlags) {
        const auto listed = Handoff::writeFlagsList(shots, plan.ratings, plan.folder, target, placed);
        outcome.lines.push_back(HandoffReport::flags(listed));
    }
}

void moveRejects(const HandoffPlan& plan, HandoffOutcome& outcome) {
    auto moved = Handoff::moveRejects(plan.rejects, plan.folder);
    // Taken over before the failure is looked at, so that the moves made before a stop can still
    // be put back.
    outcome.moves = std::move(moved.moves);
    if (moved.failure) {
        const auto before = HandoffReport::movedBeforeFailure(outcome.moves);
        // The error comes first, then what had already been moved, if anything was.
        outcome.failure = *moved.failure + (before.empty() ? "" : " " + before);
        return;
    }
    // Counts shots, not the files moved for them.
    outcome.lines.push_back(HandoffReport::moved(static_cast<std::int64_t>(plan.rejects.size())));
}

} // namespace

HandoffOutcome carryOut(const HandoffPlan& plan, const std::function<void(double)>& progress,
                        const SelvoKit::ReadBack& readBack) {
    // Declared outside the try block, so its lines and moves outlive an exception.
    HandoffOutcome outcome;
    try {
        const auto target = plan.sidecarTarget();
        if (!target) writeInPlace(plan, outcome);
        Handoff::Placements placed;
        if (plan.copies()) {
            auto copied = Handoff::copy(plan.toCopy, plan.folder, *plan.destination, plan.options.removeLocation,
                                        progress, readBack);
            outcome.lines.push_back(HandoffReport::copy(copied, *plan.destination));
            // Sidecars beside the copies go beside the names the copies took.
            if (target == plan.destination) placed = std::move(copied.placed);
        }
        // Has to follow the copy, because the names the copies took are known only then.
        if (target) writeInto(plan, *target, placed, outcome);
        if (plan.movesRejects()) moveRejects(plan, outcome);
    } catch (const std::exception& error) {
        // The error travels as part of the outcome instead of leaving the background work as an
        // exception.
        outcome.failure = error.what();
    }
    return outcome;
}

} // namespace SelvoApp
