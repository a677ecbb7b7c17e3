/*
 * Sorts the dated shots by time and splits them into bursts in one pass: each shot either joins
 * the open run or closes it and starts the next. The sorted list and the run hold pointers into
 * the caller's vector; only ids are copied out.
 */
#include "SelvoKit/Bursts.h"

#include <algorithm>
#include <chrono>

namespace SelvoKit::Bursts {

std::vector<std::vector<std::string>> group(const std::vector<Shot>& shots, double gap) {
    std::vector<const Shot*> dated;
    for (const auto& shot : shots) {
        if (shot.captureDate) dated.push_back(&shot);
    }
    // Stable, so shots with equal times keep the order they came in.
    std::stable_sort(dated.begin(), dated.end(),
                     [](const Shot* a, const Shot* b) { return *a->captureDate < *b->captureDate; });

    std::vector<std::vector<std::string>> bursts;
    std::vector<const Shot*> run;
    const auto close = [&] {
        if (run.size() < 2) return;
        std::vector<std::string>& ids = bursts.emplace_back();
        for (const Shot* shot : run) ids.push_back(shot->id);
    };
    for (const Shot* shot : dated) {
        const bool joins = !run.empty() && shot->camera == run.back()->camera &&
                           std::chrono::duration<double>(*shot->captureDate - *run.back()->captureDate).count() <= gap;
        if (!joins) {
            close();
            run.clear();
        }
        run.push_back(shot);
    }
    // The last run has no later shot to close it.
    close();
    return bursts;
}

} // namespace SelvoKit::Bursts
