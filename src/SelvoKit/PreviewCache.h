#pragma once

#include "SelvoKit/ShotPreview.h"

#include <cstddef>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace SelvoKit {

// A thread-safe cache of previews by text key, bounded by the total cost (bitmap bytes) of its entries.
// Over its limit it drops the entries used least recently; an entry costing more than the whole limit is
// not kept at all.
class PreviewCache {
public:
    explicit PreviewCache(std::size_t costLimit);
    PreviewCache(const PreviewCache&) = delete;
    PreviewCache& operator=(const PreviewCache&) = delete;

    std::optional<ShotPreview> find(const std::string& key) const;
    // Stores or replaces the entry under `key`.
    void store(const std::string& key, ShotPreview preview, std::size_t cost);

    std::size_t totalCost() const;

private:
    struct Entry {
        std::string key;
        ShotPreview preview;
        std::size_t cost;
    };
    using Entries = std::list<Entry>; // most recently used first

    void remove(Entries::iterator entry);

    const std::size_t costLimit;
    mutable std::mutex lock;
    mutable Entries entries;
    std::unordered_map<std::string, Entries::iterator> byKey;
    std::size_t total = 0;
};

} // namespace SelvoKit
