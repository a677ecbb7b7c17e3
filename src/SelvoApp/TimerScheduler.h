#pragma once

#include "SelvoApp/Scheduler.h"

namespace SelvoApp {

// The standard scheduler: a single-shot Qt timer on the GUI thread.
class TimerScheduler final : public Scheduler {
public:
    void after(std::chrono::milliseconds delay, std::function<void()> action) override;
};

} // namespace SelvoApp
