#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>

struct stat;

namespace SelvoKit {

// The JSON file of a store in the catalogs directory, which other running copies of the application may write
// too. A write holds an advisory lock (flock on a lock file beside it), reads the file again when another writer
// replaced it since this object last read or wrote it, and replaces it atomically. A file that was read whole
// and cannot be decoded is never lost: the next write renames it aside (beside itself, under a free name) first.
// A file that cannot be read is never replaced: each write fails with the read's error until a read succeeds.
class StoreFile {
public:
    // Takes the whole text of the file; false when it cannot be decoded.
    using Decode = std::function<bool(const std::string& text)>;

    // Creates the folder of `file` when it is missing; a failure shows at the first write.
    explicit StoreFile(std::filesystem::path file);
    StoreFile(const StoreFile&) = delete;
    StoreFile& operator=(const StoreFile&) = delete;

    // Reads the file unless it is the one this object last read or wrote, and hands its text to `decode`. No
    // file reads nothing; something that is not a regular file of a sane size counts as undecodable. Returns
    // the read's error.
    std::error_code read(const Decode& decode);

    // Why the latest read failed; empty once a read succeeds. Never waits for a read or write under way.
    std::error_code readError() const;

    // Under the lock, reads the file as `read` does, ending with the read's error when it fails, then replaces
    // the file with the text `contents` makes, after setting an undecodable file aside. Returns the error; the
    // file on disk then stays as it was.
    std::error_code write(const Decode& decode, const std::function<std::string()>& contents);

private:
    // What tells one state of the file from another: a replaced file is another inode, an edited one has
    // another size or time.
    struct Version {
        bool exists = false;
        std::uint64_t device = 0, inode = 0, size = 0;
        std::int64_t modified = 0, changed = 0; // nanoseconds
        bool operator==(const Version&) const = default;
    };
    static Version versionOf(const struct stat& status);

    std::error_code readHeld(const Decode& decode);
    void setVersion(std::optional<Version> version, bool isUndecodable);
    void noteReadError(std::error_code error);

    const std::filesystem::path file;
    const std::filesystem::path lockFile;
    std::mutex turn;                // one read or write at a time; guards `known` and `undecodable`
    std::optional<Version> known;   // the state last read or written; none before a read or after a failed one
    bool undecodable = false;       // the known file must be set aside before a write
    mutable std::mutex errorLock;   // guards `unreadable`, so asking never waits for a write under way
    std::error_code unreadable;
};

} // namespace SelvoKit
