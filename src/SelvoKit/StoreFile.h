#pragma once

#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>

namespace SelvoKit {

// The JSON file of a store in the catalogs directory, read once and rewritten whole. Writes are atomic and
// serialised. A file the store could not decode is never lost: the first write renames it aside (beside
// itself, under a free name) before it puts the new file in its place.
class StoreFile {
public:
    explicit StoreFile(std::filesystem::path file);
    StoreFile(const StoreFile&) = delete;
    StoreFile& operator=(const StoreFile&) = delete;

    // The whole text; absent when there is no file. Something that is not a readable regular file of a sane
    // size reads as an empty text, which no store decodes.
    std::optional<std::string> read() const;

    // Keeps the file now on disk: the next write sets it aside first.
    void keepAside();

    // Replaces the file with the text `contents` makes once this write's turn has come (so a later write
    // never holds older contents); returns the error, the file on disk then staying as it was.
    std::error_code write(const std::function<std::string()>& contents);

private:
    const std::filesystem::path file;
    std::mutex writing;    // orders the writes; guards `setAside`
    bool setAside = false;
};

} // namespace SelvoKit
