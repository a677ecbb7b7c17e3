/*
 * Hands out shared catalogs by key and runs their saves. The map holds weak pointers, so a catalog
 * lives only as long as its users, a queued save or the failed list holds it. noteSave must be
 * told how each queued save ended, since it alone decides what stays in the failed list.
 */
#include "SelvoApp/CatalogKeeper.h"

#include "SelvoKit/Catalog.h"

#include <algorithm>

namespace SelvoApp {

CatalogKeeper::CatalogKeeper(std::filesystem::path directory_, std::shared_ptr<TaskRunner> tasks_,
                             SaveEnded saveEnded_)
    : directory(std::move(directory_)), tasks(std::move(tasks_)), saveEnded(std::move(saveEnded_)) {}

std::shared_ptr<SelvoKit::Catalog> CatalogKeeper::catalogFor(const std::filesystem::path& folder) {
    std::erase_if(byKey, [](const auto& entry) { return entry.second.expired(); });
    // A new key gets an empty weak pointer, which lock treats like an expired one.
    auto& slot = byKey[SelvoKit::Catalog::key(folder)];
    if (auto existing = slot.lock()) return existing;
    auto created = std::make_shared<SelvoKit::Catalog>(folder, directory);
    slot = created;
    return created;
}

void CatalogKeeper::save(const std::shared_ptr<SelvoKit::Catalog>& catalog) {
    const auto queue = [this](const std::shared_ptr<SelvoKit::Catalog>& saved) {
        // The task holds its own copies of the catalog and the callback, not this keeper, so it
        // does not depend on the keeper's lifetime.
        tasks->save([saved, ended = saveEnded] { ended(saved, saved->save()); });
    };
    queue(catalog);
    for (const auto& [other, error] : failed) {
        if (other != catalog) queue(other);
    }
}

void CatalogKeeper::noteSave(const std::shared_ptr<SelvoKit::Catalog>& catalog, std::error_code error) {
    // Removing the old entry first keeps one entry per catalog and moves a repeated failure to the
    // end, where unsavedError reads it.
    std::erase_if(failed, [&catalog](const Failed& entry) { return entry.catalog == catalog; });
    // A later save may have written what this one could not.
    if (error && catalog->hasUnsavedChanges()) failed.push_back({catalog, error});
}

std::error_code CatalogKeeper::saveNow() {
    std::vector<std::shared_ptr<SelvoKit::Catalog>> unsaved;
    for (const auto& [key, held] : byKey) {
        if (auto catalog = held.lock(); catalog && catalog->hasUnsavedChanges()) unsaved.push_back(std::move(catalog));
    }
    for (const auto& catalog : unsaved) noteSave(catalog, catalog->save());
    return unsavedError();
}

std::error_code CatalogKeeper::unsavedError() const { return failed.empty() ? std::error_code() : failed.back().error; }

} // namespace SelvoApp
