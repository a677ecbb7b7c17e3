/*
 * Runs a hand-off in the background and keeps its result for the sheets that show it. start()
 * freezes the model's state in a plan and gives it to carryOut() on a task; fractions and the
 * outcome come back here, where finish() stores them. Until then working_ turns away both start()
 * and putBack(). Calls of sheetShown() and sheetClosed() must pair up, because finish() uses their
 * count to tell whether a sheet saw the run end.
 */
#include "SelvoApp/HandoffRun.h"

#include "SelvoApp/BackgroundTask.h"
#include "SelvoApp/HandoffReport.h"
#include "SelvoApp/HandoffSteps.h"
#include "SelvoApp/SelvoModel.h"

#include "SelvoKit/HandoffCanWrite.h"

namespace SelvoApp {

namespace Handoff = SelvoKit::Handoff;

HandoffRun::HandoffRun(SelvoModel& owner) : model(owner) {}

HandoffRun::~HandoffRun() = default;

HandoffRun::Start HandoffRun::start(const Request& request) {
    const auto& folder = model.folder();
    if (!folder || working_) return Start::notStarted;
    const auto& options = request.options;
    const bool writesInFolder = options.sidecars || options.lightroomFlags || options.moveRejects;
    // The probe stands last in the condition, so the disk is touched only when a step would write
    // here and the sheet has not already called the folder read-only.
    if (!request.readOnly && writesInFolder && !Handoff::canWrite(*folder, true)) {
        failure_.reset();
        emit changed();
        return Start::readOnly;
    }

    HandoffPlan plan{
        .folder = *folder,
        .shots = model.shots(),
        .ratings = model.ratings(),
        .toCopy = shotsToCopy(model.shots(), model.ratings(), options.copyWhat),
        .rejects = rejectShots(model.shots(), model.ratings()),
        .options = options,
        .destination = request.destination,
        .sidecarFolder = request.sidecarFolder,
        .readOnly = request.readOnly,
    };
    // Moves a failed run made in this folder stay to be put back with this run's.
    if (runFolder != *folder) lastMoves_.clear();
    runFolder = *folder;
    working_ = true;
    progress_ = 0;
    failure_.reset();
    emit changed();

    // The work owns its plan: nothing it uses goes with a sheet, and nothing reaches this object once it is gone.
    job = BackgroundTask::run(
        *model.services().tasks, TaskRunner::Priority::userInitiated,
        [this, plan = std::move(plan), readBack = model.services().handoffReadBack](const Ticket& ticket) {
            const auto progress = [this, &ticket](double fraction) {
                // The copy reports on the task's thread, while progress_ belongs to the GUI
                // thread, so the fraction is posted instead of stored directly.
                BackgroundTask::post(ticket, [this, fraction] {
                    progress_ = fraction;
                    emit progressed();
                });
            };
            return carryOut(plan, progress, readBack);
        },
        [this](const HandoffOutcome& outcome) { finish(outcome); });
    return Start::started;
}

void HandoffRun::finish(const HandoffOutcome& outcome) {
    working_ = false;
    report_ = outcome.lines;
    failure_ = outcome.failure;
    // Appended, not assigned: if a failed run made 2 moves and the next run in the same folder
    // makes 3, putBack() gets all 5.
    lastMoves_.insert(lastMoves_.end(), outcome.moves.begin(), outcome.moves.end());
    endedUnseen = sheets == 0;
    emit changed();
    if (!outcome.moves.empty()) reopenIfStillOpen();
}

void HandoffRun::putBack() {
    if (!model.folder() || working_ || lastMoves_.empty()) return;
    auto undone = Handoff::undo(lastMoves_);
    // Moves that could not be undone stay, so another putBack() tries just those.
    lastMoves_ = std::move(undone.left);
    report_.push_back(HandoffReport::putBack(undone));
    failure_ = undone.failure;
    emit changed();
    reopenIfStillOpen();
}

// The shot list follows the moved files; a folder the user has left is not opened again.
void HandoffRun::reopenIfStillOpen() {
    if (model.folder() == runFolder) model.open(runFolder);
}

void HandoffRun::sheetShown() {
    ++sheets;
    // endedUnseen needs no reset here, since finish() sets it anew when the run ends.
    if (working_) return;
    // An unseen result is kept for one sheet, and only in its own folder. The flag is cleared
    // either way, so it cannot keep the result alive for the sheet after that.
    const bool showsUnseen = endedUnseen && model.folder() == runFolder;
    endedUnseen = false;
    if (!showsUnseen) forget();
}

void HandoffRun::sheetClosed() { --sheets; }

void HandoffRun::forget() {
    report_.clear();
    failure_.reset();
    lastMoves_.clear();
    progress_ = 0;
    emit changed();
}

} // namespace SelvoApp
