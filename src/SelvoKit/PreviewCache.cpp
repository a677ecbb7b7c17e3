/*
 * The list owns the entries and the map points from a key to its list node; one mutex guards both,
 * along with the running total. A lookup moves its node to the front, so eviction can simply take
 * nodes from the back.
 */
#include "SelvoKit/PreviewCache.h"

#include <utility>

namespace SelvoKit {

PreviewCache::PreviewCache(std::size_t limit) : costLimit(limit) {}

std::optional<ShotPreview> PreviewCache::find(const std::string& key) const {
    const std::lock_guard guard(lock);
    const auto found = byKey.find(key);
    if (found == byKey.end()) return std::nullopt;
    // Splicing relinks the node without copying it, so the iterators kept in the map stay valid.
    entries.splice(entries.begin(), entries, found->second);
    return found->second->preview;
}

void PreviewCache::store(const std::string& key, ShotPreview preview, std::size_t cost) {
    const std::lock_guard guard(lock);
    if (const auto found = byKey.find(key); found != byKey.end()) remove(found->second);
    // An older entry under this key is already gone here, so an oversized replacement leaves the
    // key absent.
    if (cost > costLimit) return;
    while (total + cost > costLimit) remove(std::prev(entries.end()));
    entries.push_front(Entry{key, std::move(preview), cost});
    byKey.emplace(key, entries.begin());
    total += cost;
}

std::size_t PreviewCache::totalCost() const {
    const std::lock_guard guard(lock);
    return total;
}

void PreviewCache::remove(Entries::iterator entry) {
    total -= entry->cost;
    // This reads the key out of the node, so it must come before the node is erased.
    byKey.erase(entry->key);
    entries.erase(entry);
}

} // namespace SelvoKit
