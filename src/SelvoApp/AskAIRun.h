#pragma once

#include "SelvoApp/Ticket.h"

#include "SelvoKit/AIClient.h"
#include "SelvoKit/AICuller.h"
#include "SelvoKit/Shot.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace SelvoApp {

// One Ask an AI request, as taken when it is sent.
struct AskAIRequest {
    SelvoKit::AIClient client;
    std::vector<SelvoKit::Shot> photos;
    std::string request;
    int count = 20;
};

// What a run ends with: the service's picks, or the sentence of its failure.
struct AskAIOutcome {
    std::vector<SelvoKit::AICuller::ShotPick> picks;
    std::optional<std::string> error;
};

// Who watches a run, on the GUI thread: nothing reaches it once its ticket is cancelled.
struct AskAIWatcher {
    Ticket ticket;
    std::function<void(const std::string& status)> progress;
    std::function<void(const AskAIOutcome& outcome)> finished;
};

} // namespace SelvoApp
