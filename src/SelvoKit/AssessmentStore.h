#pragma once

#include "SelvoKit/Assessment.h"
#include "SelvoKit/StoredMap.h"

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace SelvoKit {

// The check results of one opened folder, kept in the catalogs directory as the folder's catalog key plus
// ".checks.json", so a folder opened again is not checked again. Another running copy of the application may
// check the same folder: a save puts only this process's results, shot by shot, over what the file holds. Any
// thread may call it; the results are guarded by a lock that is never held while the file is read or written.
class AssessmentStore {
public:
    // The only file version read, and the one written.
    static constexpr int version = 2;

    // Reads the folder's checks file when there is one. A file of another version is ignored and replaced at
    // the next save; one read whole that cannot be decoded is set aside (renamed beside itself under a free name)
    // first. A file that cannot be read is never replaced: saves fail until it can be read.
    AssessmentStore(const std::filesystem::path& folder, const std::filesystem::path& storeIn);
    AssessmentStore(const AssessmentStore&) = delete;
    AssessmentStore& operator=(const AssessmentStore&) = delete;

    std::optional<Assessment> operator[](const std::string& id) const;
    AssessmentMap results() const;

    // Stores or replaces a shot's result in memory only.
    void set(const Assessment& assessment, const std::string& id);

    // Writes every result atomically when any is unsaved; returns the error, the results in memory staying as
    // they are. Saves are serialised, each writing the results as they are when its turn comes.
    std::error_code save();

private:
    StoredMap<Assessment> store;
};

} // namespace SelvoKit
