#pragma once

#include "SelvoApp/TaskRunner.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <unordered_map>
#include <vector>

namespace SelvoKit {
class Catalog;
}

namespace SelvoApp {

// The model's rating catalogs: one object per catalog file, so every save of a file starts from the same ratings.
// A catalog stays while the model uses it, and also while it holds ratings that could not be saved: each later
// save retries it, whichever folder is open, and so does the quit. Lives on the GUI thread.
class CatalogKeeper {
public:
    // Hears that a save ended, on the thread that ran it.
    using SaveEnded = std::function<void(const std::shared_ptr<SelvoKit::Catalog>& catalog, std::error_code error)>;

    CatalogKeeper(std::filesystem::path directory, std::shared_ptr<TaskRunner> tasks, SaveEnded saveEnded);

    // The one catalog object of the folder's catalog file.
    std::shared_ptr<SelvoKit::Catalog> catalogFor(const std::filesystem::path& folder);

    // Queues a save of the catalog, and one of every catalog whose latest save failed.
    void save(const std::shared_ptr<SelvoKit::Catalog>& catalog);
    // Takes in how a save ended.
    void noteSave(const std::shared_ptr<SelvoKit::Catalog>& catalog, std::error_code error);
    // Saves every catalog that holds unsaved ratings at once, on this thread; the error of one that still failed.
    std::error_code saveNow();

    // The error of the latest failed save while a catalog holds ratings it could not save; empty otherwise.
    std::error_code unsavedError() const;

private:
    struct Failed {
        std::shared_ptr<SelvoKit::Catalog> catalog;
        std::error_code error;
    };

    const std::filesystem::path directory;
    const std::shared_ptr<TaskRunner> tasks;
    const SaveEnded saveEnded;
    std::unordered_map<std::string, std::weak_ptr<SelvoKit::Catalog>> byKey; // catalog key → its object
    std::vector<Failed> failed; // latest failure last
};

} // namespace SelvoApp
