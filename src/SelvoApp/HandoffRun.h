#pragma once

#include "SelvoApp/HandoffOptions.h"
#include "SelvoApp/Ticket.h"

#include "SelvoKit/HandoffMoves.h"

#include <QObject>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace SelvoApp {

class SelvoModel;
struct HandoffOutcome;

// The model's hand-off: at most one run at a time, carried out on a background task against a snapshot of the
// open folder's shots and ratings, and what it ended with (its report lines, its failure, the moves that "Put
// Rejects Back" undoes). It belongs to the model, so a sheet closed meanwhile loses nothing of it and the next
// sheet shows a run still going. Lives on the GUI thread.
class HandoffRun final : public QObject {
    Q_OBJECT
public:
    // What the sheet asks for besides the open folder's shots and ratings.
    struct Request {
        HandoffOptions options;
        std::optional<std::filesystem::path> destination;
        std::optional<std::filesystem::path> sidecarFolder;
        bool readOnly = false; // the sheet already knows that the folder can't be written
    };

    enum class Start {
        started,
        notStarted, // no folder is open, or a run is already working
        readOnly,   // the write test found that the folder can't be written: nothing was done
    };

    explicit HandoffRun(SelvoModel& model);
    ~HandoffRun() override;

    bool working() const { return working_; }
    double progress() const { return progress_; } // the copy's last fraction, 0 to 1
    const std::vector<std::string>& report() const { return report_; }
    const std::optional<std::string>& failure() const { return failure_; }
    const std::vector<SelvoKit::Handoff::Move>& lastMoves() const { return lastMoves_; }

    // Starts a run with the open folder's shots and ratings as they are now; returns at once. A folder that
    // reports itself writable is first tested with a probe file when a step would write into it.
    Start start(const Request& request);
    // Puts the last run's moved rejects back, on this thread; then opens the folder again.
    void putBack();

    // A sheet shows the run from now on. Unless a run is working, or one ended in this folder while no sheet
    // showed it, the last run's report, failure and moves are forgotten: every other sheet starts afresh.
    void sheetShown();
    void sheetClosed();

signals:
    void changed();
    // Only the copy's progress changed.
    void progressed();

private:
    void finish(const HandoffOutcome& outcome);
    void reopenIfStillOpen();
    void forget();

    SelvoModel& model;
    bool working_ = false;
    double progress_ = 0;
    std::vector<std::string> report_;
    std::optional<std::string> failure_;
    std::vector<SelvoKit::Handoff::Move> lastMoves_;
    std::filesystem::path runFolder; // the folder of the last run
    int sheets = 0;                  // sheets showing the run now
    bool endedUnseen = false;
    HeldTicket job;
};

} // namespace SelvoApp
