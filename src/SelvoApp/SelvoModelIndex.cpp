// The model's index of its shots: positions by id, the visible positions and the counts.
#include "SelvoApp/SelvoModel.h"

#include <algorithm>

namespace SelvoApp {

using SelvoKit::Rating;
using SelvoKit::Shot;

namespace {

// Adds what a rating counts for (a sign of −1 takes it away).
void tally(SelvoModel::Counts& counts, const Rating& rating, int sign) {
    // Each comparison counts as 0 or 1, so a pick with 3 stars and a sign of −1 takes one from
    // picks and one from rated, and leaves rejects as they were.
    counts.picks += sign * (rating.flag == Rating::Flag::pick);
    counts.rejects += sign * (rating.flag == Rating::Flag::reject);
    counts.rated += sign * (rating.stars >= 1);
}

} // namespace

// Judges the rating handed in, not the stored one, so followRating can ask about a rating before
// it is stored.
bool SelvoModel::passesFilter(const std::string& id, const Rating& rating) const {
    const bool enoughStars = rating.stars >= minimumStars_;
    switch (filter_) {
    case Filter::all:
        // Rejects show here only while no minimum is set: with a minimum of 3, a reject with 5
        // stars stays hidden.
        return rating.flag == Rating::Flag::reject ? minimumStars_ == 0 : enoughStars;
    case Filter::picks:
        return rating.flag == Rating::Flag::pick && enoughStars;
    case Filter::unrated:
        // Unrated shots have no stars, so a minimum above 0 leaves this filter empty.
        return rating.stars == 0 && rating.flag == Rating::Flag::none && minimumStars_ == 0;
    case Filter::rejects:
        return rating.flag == Rating::Flag::reject && enoughStars;
    case Filter::ai:
        return aiPicks_.contains(id) && enoughStars;
    }
    return false;
}

// The field is known by its address. Only marks are set here; the next index() call does the work,
// so several replacements in a row cost one rebuild.
void SelvoModel::replaced(const void* field) {
    if (field == &shots_) index_.positionsStale = true;
    if (field == &shots_ || field == &ratings_ || field == &filter_ || field == &minimumStars_ || field == &aiPicks_)
        index_.shownStale = true;
}

// Rebuilds only what is stale, in an order that matters: the shown flags look up ratings by shot,
// and renewing them makes the visible positions stale for the last step.
const SelvoModel::Index& SelvoModel::index() const {
    if (index_.positionsStale) {
        index_.positions.clear();
        index_.positions.reserve(shots_.size());
        // With a duplicate id the first position is kept.
        for (std::size_t i = 0; i < shots_.size(); ++i) index_.positions.try_emplace(shots_[i].id, i);
        index_.positionsStale = false;
    }
    if (index_.shownStale) {
        index_.shown.assign(shots_.size(), false);
        index_.counts = {static_cast<int>(shots_.size()), 0, 0, 0};
        for (std::size_t i = 0; i < shots_.size(); ++i) {
            const Rating r = rating(shots_[i].id);
            index_.shown[i] = passesFilter(shots_[i].id, r);
            tally(index_.counts, r, 1);
        }
        index_.shownStale = false;
        index_.visibleStale = true;
    }
    if (index_.visibleStale) {
        index_.visible.clear();
        for (std::size_t i = 0; i < index_.shown.size(); ++i) {
            if (index_.shown[i]) index_.visible.push_back(i);
        }
        index_.visibleStale = false;
    }
    return index_;
}

// Must run before ratings_ changes, because the old rating is read from there to be taken off the
// counts. The positionOf call brings the index up to date first, so the adjustments start from
// true counts. Returns true only when the shot appears in or leaves the visible list: under
// Filter::unrated, giving 3 stars adds one to rated and hides the shot.
bool SelvoModel::followRating(const std::string& id, const Rating& changed) {
    const auto position = positionOf(id);
    if (!position) return false; // counted nowhere, shown nowhere
    tally(index_.counts, rating(id), -1);
    tally(index_.counts, changed, 1);
    const bool shown = passesFilter(id, changed);
    if (index_.shown[*position] == shown) return false;
    index_.shown[*position] = shown;
    index_.visibleStale = true;
    return true;
}

Shots SelvoModel::visibleShots() const {
    Shots visible;
    visible.reserve(visiblePositions().size());
    for (const auto position : visiblePositions()) visible.push_back(shots_[position]);
    return visible;
}

std::size_t SelvoModel::visibleCount() const { return visiblePositions().size(); }

std::optional<std::size_t> SelvoModel::positionOf(std::string_view id) const {
    const auto& positions = index().positions;
    const auto found = positions.find(id);
    if (found == positions.end()) return std::nullopt;
    return found->second;
}

std::optional<std::size_t> SelvoModel::visibleIndex(std::string_view id) const {
    const auto position = positionOf(id);
    if (!position) return std::nullopt;
    const auto& visible = visiblePositions();
    // The visible positions ascend, which the binary search needs. In {0, 2, 5}, position 2 gives
    // index 1, while position 3 lands on 5 and so counts as hidden.
    const auto found = std::lower_bound(visible.begin(), visible.end(), *position);
    if (found == visible.end() || *found != *position) return std::nullopt;
    return static_cast<std::size_t>(found - visible.begin());
}

std::optional<Shot> SelvoModel::selectedShot() const {
    const auto position = selection_ ? positionOf(*selection_) : std::nullopt;
    if (!position) return std::nullopt;
    return shots_[*position];
}

SelvoModel::Counts SelvoModel::counts() const { return index().counts; }

} // namespace SelvoApp
