/*
 * Queues preview loads and remembers the file-and-size keys under way, so the same load is not
 * queued twice.
 */
#include "SelvoApp/Prefetcher.h"

namespace SelvoApp {

Prefetcher::Prefetcher(std::shared_ptr<SelvoKit::PreviewLoader> previews, std::shared_ptr<TaskRunner> tasks)
    : previews(std::move(previews)), tasks(std::move(tasks)) {}

void Prefetcher::request(const SelvoKit::Shot& shot, int maxPixels) {
    if (previews->cached(shot, maxPixels)) return;
    std::string key = shot.displayFile().string() + "|" + std::to_string(maxPixels);
    {
        std::lock_guard guard(pending->lock);
        if (!pending->keys.insert(key).second) return;
    }
    // Captures the shared pointers, not this, so a queued load can finish after the Prefetcher is
    // gone.
    tasks->prefetch([previews = previews, pending = pending, shot, maxPixels, key = std::move(key)] {
        previews->preview(shot, maxPixels);
        std::lock_guard guard(pending->lock);
        pending->keys.erase(key);
    });
}

} // namespace SelvoApp
