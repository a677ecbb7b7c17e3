#pragma once

#include "SelvoKit/StoreFile.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <unordered_map>

namespace SelvoKit {

// The shot-id map of a store file that other running copies of the application may write too. It remembers
// which ids this process changed since the file last took them; a save, or a read of a file another copy
// replaced, puts exactly those over what the file holds, so no copy drops another's values. Any thread may call
// it. The map is guarded by a lock held for map operations and the encoding, never for input or output; saves
// are serialised.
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
        const auto found = map.find(id);
        if (found == map.end()) return std::nullopt;
        return found->second;
    }

    Map values() const {
        const std::lock_guard guard(lock);
        return map;
    }

    bool hasUnsavedChanges() const {
        const std::lock_guard guard(lock);
        return !changed.empty();
    }

    // Why the file could not be read the last time it was read; empty when it was.
    std::error_code readError() const { return file.readError(); }

    // Stores a value, or removes the id for none, as a change of this process for the next save.
    void put(const std::string& id, std::optional<Value> value) {
        const std::lock_guard guard(lock);
        if (value) {
            map.insert_or_assign(id, std::move(*value));
        } else {
            map.erase(id);
        }
        changed.insert_or_assign(id, ++revision);
    }

    // Stores the values of the ids the map has none for; true when anything was added.
    bool addMissing(const Map& found) {
        const std::lock_guard guard(lock);
        bool added = false;
        for (const auto& [id, value] : found) {
            if (!map.emplace(id, value).second) continue;
            changed.insert_or_assign(id, ++revision);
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
    std::error_code write() {
        std::uint64_t written = 0;
        const auto error = file.write([this](const std::string& text) { return merge(text); },
                                      [this, &written] {
                                          const std::lock_guard guard(lock);
                                          written = revision;
                                          return encoder(map);
                                      });
        if (error) return error;
        const std::lock_guard guard(lock);
        std::erase_if(changed, [written](const auto& entry) { return entry.second <= written; });
        return {};
    }

    bool merge(const std::string& text) {
        auto stored = decoder(text);
        if (!stored) return false;
        const std::lock_guard guard(lock);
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
    std::mutex turn;         // one save at a time
    mutable std::mutex lock; // guards the members below
    Map map;
    std::unordered_map<std::string, std::uint64_t> changed; // id → revision of this process's latest change to it
    std::uint64_t revision = 0;
};

} // namespace SelvoKit
