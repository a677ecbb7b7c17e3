// Saving ratings: one save per rating operation, the warnings of catalogs that could not be read or saved, and
// the last try before the application ends.
#include "SelvoApp/SelvoModel.h"

#include "SelvoApp/CatalogKeeper.h"

#include "SelvoKit/Catalog.h"

namespace SelvoApp {

void SelvoModel::saveRatings() {
    if (catalog_) catalogs_->save(catalog_);
}

void SelvoModel::noteCatalogSave(const std::shared_ptr<SelvoKit::Catalog>& catalog, std::error_code error) {
    catalogs_->noteSave(catalog, error);
    refreshCatalogWarning();
}

std::error_code SelvoModel::saveRatingsNow() {
    const auto error = catalogs_->saveNow();
    refreshCatalogWarning();
    return error;
}

// The open folder's unreadable file comes first: no save replaces it, and it holds ratings the shots lack.
void SelvoModel::refreshCatalogWarning() {
    OptionalText warning;
    const auto unread = folder_ && catalog_ ? catalog_->readError() : std::error_code();
    if (unread) {
        warning = "The ratings of this folder could not be read (" + unread.message() + ").";
    } else if (const auto unsaved = catalogs_->unsavedError()) {
        warning = "Ratings could not be saved (" + unsaved.message() +
                  "). Selvo keeps them and tries again with your next change.";
    }
    // A file read at last joins its ratings with the ones given meanwhile.
    if (catalogUnread_ && !unread && folder_ && !awaitingShots_) setRatings(catalog_->ratings());
    catalogUnread_ = bool(unread);
    assign(catalogWarning_, std::move(warning), &SelvoModel::catalogWarningChanged);
}

} // namespace SelvoApp
