#pragma once

#include <atomic>
#include <memory>

namespace SelvoApp {

// A handle on background work that whoever started it may cancel: work not yet begun is skipped, work under
// way may look and stop early, and nothing more of it is handed back. Copies share one state; any thread may
// use it.
class Ticket {
public:
    Ticket() : state(std::make_shared<std::atomic<bool>>(false)) {}

    void cancel() const { state->store(true); }
    bool cancelled() const { return state->load(); }

private:
    std::shared_ptr<std::atomic<bool>> state;
};

// A ticket cancelled when its holder goes or takes a new one: for work whose results only the holder receives.
class HeldTicket {
public:
    HeldTicket() = default;
    HeldTicket(const HeldTicket&) = delete;
    HeldTicket& operator=(const HeldTicket&) = delete;
    ~HeldTicket() { held.cancel(); }

    HeldTicket& operator=(Ticket next) {
        held.cancel();
        held = std::move(next);
        return *this;
    }

    const Ticket& ticket() const { return held; }

private:
    Ticket held;
};

} // namespace SelvoApp
