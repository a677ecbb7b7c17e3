#pragma once

#include "SelvoKit/StoreFile.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <unordered_map>
#include <vector>

namespace SelvoKit {

// The shot-id map of a store file that other running copies of the application may write too. It remembers
// which ids this process changed since the file last took them; a save, or a read of a file another copy
// replaced, puts exactly those over what the file holds, so no copy drops another's values. Any thread may call
// it. Saves are serialised and encode the map under its lock, never copying it; `put` and `hasUnsavedChanges`
// never wait for that lock, so a key press is not held up by a save under way.
template <class Value>
class StoredMap {
public:
    using Map = std::unordered_map<std::string, Value>;
    // The map a file's text holds; absent when the text cannot be decoded.
    using Decoder = std::function<std::optional<Map>(const std::string& text)>;
    // The file's text for a map.
    using Encoder = std::function<std::string(const Map& map)>;

    // Reads the file when there is one.
    StoredMap(std::filesystem::path path, Decoder decode, Encoder encode)
        : file(std::move(path)), decoder(std::move(decode)), encoder(std::move(encode)) {
        reload();
    }
    StoredMap(const StoredMap&) = delete;
    StoredMap& operator=(const StoredMap&) = delete;

    std::optional<Value> operator[](const std::string& id) const {
        const std::lock_guard guard(lock);
        takeIncoming();
        const auto found = map.find(id);
        if (found == map.end()) return std::nullopt;
        return found->second;
    }

    Map values() const {
        const std::lock_guard guard(lock);
        takeIncoming();
        return map;
    }

    bool hasUnsavedChanges() const { return latest.load() > saved.load(); }

    // Why the file could not be read the last time it was read; empty when it was.
    std::error_code readError() const { return file.readError(); }

    // Stores a value, or removes the id for none, as a change of this process for the next save.
    void put(const std::string& id, std::optional<Value> value) {
        const std::lock_guard guard(incomingLock);
        incoming.push_back({id, std::move(value), ++latest});
    }

    // Stores the values of the ids the map has none for; true when anything was added.
    bool addMissing(const Map& found) {
        const std::lock_guard guard(lock);
        takeIncoming();
        bool added = false;
        for (const auto& [id, value] : found) {
            if (!map.emplace(id, value).second) continue;
            changed.insert_or_assign(id, applied = ++latest);
            added = true;
        }
        return added;
    }

    // Reads the file again when another copy replaced it, this process's unsaved changes kept over it.
    void reload() {
        file.read([this](const std::string& text) { return merge(text); });
    }

    // Writes the map, this process's changes over what the file holds; returns the error, the changes then
    // staying unsaved.
    std::error_code save() {
        const std::lock_guard saving(turn);
        return write();
    }

    // Saves only when this process has unsaved changes, so a save queued behind one that wrote them writes nothing.
    std::error_code saveChanges() {
        const std::lock_guard saving(turn);
        return hasUnsavedChanges() ? write() : std::error_code();
    }

private:
    struct Change {
        std::string id;
        std::optional<Value> value;
        std::uint64_t revision;
    };

    // With `lock` held: the changes `put` queued go into the map.
    void takeIncoming() const {
        std::vector<Change> taken;
        {
            const std::lock_guard guard(incomingLock);
            taken.swap(incoming);
        }
        for (auto& change : taken) {
            if (change.value) {
                map.insert_or_assign(change.id, std::move(*change.value));
            } else {
                map.erase(change.id);
            }
            changed.insert_or_assign(std::move(change.id), change.revision);
            applied = std::max(applied, change.revision);
        }
    }

    std::error_code write() {
        std::uint64_t written = 0;
        const auto error = file.write([this](const std::string& text) { return merge(text); },
                                      [this, &written] {
                                          const std::lock_guard guard(lock);
                                          takeIncoming();
                                          written = applied;
                                          return encoder(map);
                                      });
        if (error) return error;
        const std::lock_guard guard(lock);
        std::erase_if(changed, [written](const auto& entry) { return entry.second <= written; });
        saved = std::max(saved.load(), written);
        return {};
    }

    bool merge(const std::string& text) {
        auto stored = decoder(text);
        if (!stored) return false;
        const std::lock_guard guard(lock);
        takeIncoming();
        for (const auto& [id, revisionOfChange] : changed) {
            if (const auto ours = map.find(id); ours != map.end()) {
                stored->insert_or_assign(id, ours->second);
            } else {
                stored->erase(id);
            }
        }
        map = std::move(*stored);
        return true;
    }

    StoreFile file;
    const Decoder decoder;
    const Encoder encoder;
    std::mutex turn; // one save at a time

    // Changes are numbered in the order they are made; those up to `saved` are on disk.
    std::atomic<std::uint64_t> latest{0};
    std::atomic<std::uint64_t> saved{0};

    mutable std::mutex incomingLock; // guards `incoming`; held only to queue or take changes
    mutable std::vector<Change> incoming;

    mutable std::mutex lock; // guards the members below
    mutable Map map;
    mutable std::unordered_map<std::string, std::uint64_t> changed; // id → number of this process's latest change
    mutable std::uint64_t applied = 0; // the number of the latest change in `map`
};

} // namespace SelvoKit
