// Ask an AI runs: they belong to the model, so closing the sheet that started one does not end it.
#include "SelvoApp/SelvoModel.h"

#include "SelvoApp/AskAIRun.h"
#include "SelvoApp/Delivery.h"

#include "SelvoKit/AIError.h"

namespace SelvoApp {

void SelvoModel::askAI(const AskAIRequest& asked, const AskAIWatcher& watcher) {
    services_.tasks->detach(TaskRunner::Priority::userInitiated, [delivery = delivery_, previews = previews_, asked,
                                                                  watcher, folderWork = folderWork_,
                                                                  stop = aiStop_.get_token()] {
        const auto show = [&delivery, &watcher](std::function<void()> step) {
            delivery->post([ticket = watcher.ticket, step = std::move(step)](SelvoModel&) {
                if (!ticket.cancelled()) step();
            });
        };
        AskAIOutcome outcome;
        try {
            const SelvoKit::AICuller culler(asked.client);
            outcome.picks = culler.run(
                asked.photos, asked.request, asked.count, *previews,
                [&](const std::string& text) { show([progress = watcher.progress, text] { progress(text); }); }, stop);
        } catch (const SelvoKit::AIError& error) {
            if (error == SelvoKit::AIError::cancelled()) return; // the application quits
            outcome.error = error.what();
        } catch (const std::exception& error) {
            outcome.error = error.what();
        }
        delivery->post([watcher, folderWork, outcome](SelvoModel& model) {
            // The picks name shots of the folder that was open when the run began: with another folder open
            // (or this one opened again) they are dropped, and a sheet still watching is told nothing came.
            const bool sameFolder = !folderWork.cancelled();
            if (sameFolder && !outcome.error) {
                std::vector<ShotReason> picks;
                for (const auto& pick : outcome.picks) picks.push_back({pick.shotID, pick.reason});
                model.setAIPicks(picks);
            }
            if (!watcher.ticket.cancelled()) watcher.finished(sameFolder ? outcome : AskAIOutcome{});
        });
    });
}

} // namespace SelvoApp
