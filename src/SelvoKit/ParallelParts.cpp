/*
 * Cuts an index range into parts when constructed and works through them on several threads.
 */
#include "SelvoKit/ParallelParts.h"

#include <algorithm>
#include <thread>
#include <vector>

namespace SelvoKit {

namespace {
constexpr std::size_t maxParts = 4;
}

ParallelParts::ParallelParts(std::size_t count_, std::size_t grain) : count(count_) {
    const std::size_t cores = std::max(1U, std::thread::hardware_concurrency());
    parts = std::clamp(count / std::max<std::size_t>(grain, 1), std::size_t(1), std::min(cores, maxParts));
}

void ParallelParts::run(const std::function<void(std::size_t, std::size_t, std::size_t)>& work) const {
    // Neighbours share a bound, so no item is skipped or repeated: 10 items in 3 parts give 0–3,
    // 3–6 and 6–10.
    const auto part = [&](std::size_t index) { work(index, count * index / parts, count * (index + 1) / parts); };
    // Leaving run joins these threads, so `part`, which they use, is declared before them.
    std::vector<std::jthread> threads;
    for (std::size_t index = 1; index < parts; ++index) threads.emplace_back(part, index);
    part(0);
}

} // namespace SelvoKit
