/*
 * Keeps the open preview requests by key: ask() enters one, answered() removes it, and a key that
 * failed goes into a second set that blocks asking until showAnew() empties it.
 */
#include "SelvoApp/Views/CellRequests.h"

#include "SelvoApp/Views/PreviewFeed.h"

namespace SelvoApp {

CellRequests::CellRequests(PreviewFeed& previewFeed, int pixels) : feed(previewFeed), maxPixels(pixels) {}

void CellRequests::ask(const SelvoKit::Shot& shot, int position) {
    const QString key = PreviewFeed::key(shot, maxPixels);
    if (unavailable.contains(key) || asked.contains(key)) return;
    asked.insert(key, {position, feed.request(shot, maxPixels)});
}

void CellRequests::keepOnly(int first, int last) {
    for (auto entry = asked.begin(); entry != asked.end();) {
        if (entry->position >= first && entry->position < last) {
            ++entry;
            continue;
        }
        entry->ticket.cancel();
        // erase() returns the next entry, so the loop must not advance again here.
        entry = asked.erase(entry);
    }
}

void CellRequests::dropAll() {
    for (const auto& entry : std::as_const(asked)) entry.ticket.cancel();
    asked.clear();
}

void CellRequests::answered(const QString& key, bool made) {
    asked.remove(key);
    if (!made) unavailable.insert(key);
}

} // namespace SelvoApp
