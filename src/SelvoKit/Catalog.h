#pragma once

#include "SelvoKit/MountTable.h"
#include "SelvoKit/Rating.h"
#include "SelvoKit/StoredMap.h"

#include <filesystem>
#include <functional>
#include <string>
#include <system_error>

namespace SelvoKit {

// The ratings of one opened folder, kept in a JSON file of the catalogs directory named by the folder's key.
// Another running copy of the application may rate in the same folder: a save puts only this process's changes,
// shot by shot, over what the file holds. Any thread may call it; the map is guarded by a lock that is never
// held while the file is read or written. Saves are serialised and each writes the map as it is when its turn
// comes, so an older state never replaces a newer one on disk, and a save that finds nothing unsaved writes
// nothing.
class Catalog {
public:
    // Answers where a folder lives: its volume's UUID and mount point, or nothing when it cannot tell.
    using VolumeLookup = std::function<std::optional<Volume>(const std::filesystem::path&)>;

    // Reads the folder's catalog file when there is one. A file read whole that cannot be decoded leaves the
    // catalog empty and is set aside (renamed beside itself under a free name) before the next save. A file that
    // cannot be read leaves it empty too, with `readError`, and no save replaces the file until it can be read.
    Catalog(std::filesystem::path folder, const std::filesystem::path& storeIn);
    Catalog(const Catalog&) = delete;
    Catalog& operator=(const Catalog&) = delete;

    // "Lumivex Selvo/Catalogs" in the application support directory.
    static std::filesystem::path defaultDirectory();

    // 24 lower-case hexadecimal digits from the folder's volume and its path on that volume, so a card finds
    // its ratings again under any mount point.
    static std::string key(const std::filesystem::path& folder);
    static std::string key(const std::filesystem::path& folder, const VolumeLookup& lookUp);

    const std::filesystem::path folder;

    Rating operator[](const std::string& id) const; // the empty rating for an id without an entry
    RatingsMap ratings() const;
    // Why the catalog file could not be read the last time it was read; empty when it was, or there was none.
    std::error_code readError() const;
    // True while a change has not reached the file.
    bool hasUnsavedChanges() const;

    // Stores the rating (an empty one removes the entry) for the next save.
    void put(const Rating& rating, const std::string& id);
    // Puts the rating, then saves; returns the save's error.
    std::error_code set(const Rating& rating, const std::string& id);
    // Adds the ratings the catalog has no entry for; saves when anything was added and returns its error.
    std::error_code adopt(const RatingsMap& found);
    // Reads the file again when another copy of the application replaced it; unsaved changes stay on top.
    void reload();
    // Writes the file atomically when anything is unsaved; returns the error, the map in memory staying as it is.
    std::error_code save();

private:
    StoredMap<Rating> store;
};

} // namespace SelvoKit
