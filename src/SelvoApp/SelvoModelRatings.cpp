// Selection movement, rating operations, bulk commands and undo of the model.
#include "SelvoApp/SelvoModel.h"

#include "SelvoApp/Delivery.h"

#include "SelvoKit/Catalog.h"

#include <algorithm>

namespace SelvoApp {

using SelvoKit::Rating;

// A selection that is still visible stays; otherwise the first visible shot takes over, or none
// when the list is empty.
void SelvoModel::keepSelectionVisible() {
    const auto& visible = visiblePositions();
    if (selection_ && visibleIndex(*selection_)) return;
    setSelection(visible.empty() ? OptionalShotID() : OptionalShotID(shots_[visible.front()].id));
}

// The index counts within the visible list, not within shots_, and must be below its size.
void SelvoModel::select(std::size_t index, const std::vector<std::size_t>& visible) {
    setSelection(shots_[visible[index]].id);
    setZoomed(false);
    prefetch(index, visible);
}

void SelvoModel::move(int offset) {
    const auto& visible = visiblePositions();
    if (visible.empty()) return;
    // A missing or hidden selection counts as index 0, so move(1) then goes to the second visible
    // shot.
    const auto current = static_cast<long>(selection_ ? visibleIndex(*selection_).value_or(0) : 0);
    // Stops at both ends: with 5 visible shots, an offset of 3 from index 3 gives 4.
    const auto target = std::clamp(current + offset, 0L, static_cast<long>(visible.size()) - 1);
    select(static_cast<std::size_t>(target), visible);
}

// Rating changes wait for the shots of a folder being opened, so no id of the previous folder reaches its catalog.
bool SelvoModel::ratingsAccepted() const { return !awaitingShots_; }

void SelvoModel::store(const std::string& id, const Rating& rating) {
    // Comes before the map changes, since followRating still needs the old rating.
    const bool shownOrHidden = followRating(id, rating);
    if (rating.isEmpty()) {
        // An empty rating is kept as no entry at all, yet it is still put into the catalog below.
        ratings_.erase(id);
    } else {
        ratings_[id] = rating;
    }
    emit ratingsChanged();
    if (shownOrHidden) emit visibleShotsChanged();
    published();
    if (catalog_) catalog_->put(rating, id); // saved once the operation has stored all its changes
}

void SelvoModel::pushUndo(UndoEntry entry) {
    undoStack_.push_back(std::move(entry));
    emit undoStackChanged();
    published();
}

// The position in shots_ is taken first, because the shot may leave the visible list once its new
// rating is stored.
void SelvoModel::update(const RatingChange& change, bool advance) {
    const auto position = selection_ ? positionOf(*selection_) : std::nullopt;
    if (!ratingsAccepted() || !position) return;
    const std::string id = *selection_;
    const Rating old = rating(id);
    pushUndo({{id, old}});
    Rating changed = old;
    change(changed);
    store(id, changed);
    saveRatings();
    if (!advance || !autoAdvance_) return;

    // Asked for after the store, so the list already reflects the new rating.
    const auto& visible = visiblePositions();
    if (visibleIndex(id) || visible.empty()) {
        move(1);
        return;
    }
    // The shot left the list: the next visible one stands where it stood.
    const auto next = std::lower_bound(visible.begin(), visible.end(), *position) - visible.begin();
    // If position 4 leaves {1, 4, 6}, the search in {1, 6} gives index 1, the shot at 6. If it
    // leaves {1, 4}, the result is one past the end and is held to the last shot, at 1.
    select(std::min(static_cast<std::size_t>(next), visible.size() - 1), visible);
}

void SelvoModel::setStars(int stars) { update(RatingChanges::stars(stars), true); }

void SelvoModel::setLabel(Rating::Label label) { update(RatingChanges::toggleLabel(label), false); }

void SelvoModel::unflag() { update(RatingChanges::unflag(), false); }

void SelvoModel::pick() { update(RatingChanges::togglePick(), true); }

void SelvoModel::reject() { update(RatingChanges::toggleReject(), true); }

// One entry holds a whole operation, so a bulk command is taken back in one step with one save.
// The selection does not move.
void SelvoModel::undo() {
    if (!ratingsAccepted() || undoStack_.empty()) return;
    const UndoEntry entry = std::move(undoStack_.back());
    undoStack_.pop_back();
    emit undoStackChanged();
    for (const auto& [id, previous] : entry) store(id, previous);
    saveRatings();
}

// Shots that already carry a flag are skipped, so no bulk command overrides a pick or reject; they
// stay out of the undo entry too.
void SelvoModel::bulk(const ShotIDs& ids, const RatingChange& change) {
    if (!ratingsAccepted()) return;
    UndoEntry previous;
    for (const auto& id : ids) {
        const Rating old = rating(id);
        if (old.flag != Rating::Flag::none) continue;
        previous[id] = old;
        Rating changed = old;
        change(changed);
        store(id, changed);
    }
    // When no shot was changed, there is neither an undo step nor a save.
    if (previous.empty()) return;
    pushUndo(std::move(previous));
    saveRatings();
}

void SelvoModel::rejectSoft() { bulk(soft_, RatingChanges::setFlag(Rating::Flag::reject)); }

void SelvoModel::rejectEyesClosed() { bulk(eyesClosedIDs(), RatingChanges::setFlag(Rating::Flag::reject)); }

void SelvoModel::pickBestOfBursts() { bulk(bestOfBurst_, RatingChanges::setFlag(Rating::Flag::pick)); }

void SelvoModel::rejectRestOfBursts() { bulk(restOfBursts(), RatingChanges::setFlag(Rating::Flag::reject)); }

void SelvoModel::pickAIPicks() {
    ShotIDs ids;
    for (const auto& [id, reason] : aiPicks_) ids.insert(id);
    pickUnflagged(ids);
}

void SelvoModel::pickUnflagged(const ShotIDs& ids) { bulk(ids, RatingChanges::setFlag(Rating::Flag::pick)); }

void SelvoModel::setAIPicks(const std::vector<ShotReason>& picks) {
    AIPicks first;
    // If a shot is named twice, emplace keeps the first reason.
    for (const auto& pick : picks) first.emplace(pick.shotID, pick.reason);
    assign(aiPicks_, std::move(first), &SelvoModel::aiPicksChanged);
}

} // namespace SelvoApp
