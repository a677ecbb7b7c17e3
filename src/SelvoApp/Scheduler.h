#pragma once

#include <chrono>
#include <functional>

namespace SelvoApp {

// Runs actions on the GUI thread after a delay. The standard scheduler uses Qt timers; a test may step time.
class Scheduler {
public:
    virtual ~Scheduler() = default;
    virtual void after(std::chrono::milliseconds delay, std::function<void()> action) = 0;
};

} // namespace SelvoApp
