/*
 * Builds the shared model and holds its setters, status texts and the queries over bursts, checks
 * and flags. Setters go through `assign`, which ignores an equal value and otherwise stores the
 * new one, marks the index stale, emits the field's signal and asks `published()` for one
 * `changed()` per event-loop turn. Queries compute their answer from the stored fields on each
 * call and change nothing. Results from catalog saves come in through `delivery_`, which the
 * destructor tells that the model is gone.
 */
#include "SelvoApp/SelvoModel.h"

#include "SelvoApp/CatalogKeeper.h"
#include "SelvoApp/Delivery.h"
#include "SelvoApp/HandoffRun.h"
#include "SelvoApp/MountWatcher.h"
#include "SelvoApp/Prefetcher.h"

#include <array>
#include <map>

namespace SelvoApp {

using SelvoKit::Rating;
using SelvoKit::Shot;

namespace {

// Indexed by the enumerator's value in `toRaw`, so the order must match `Filter`: `Filter::picks`
// is 1 and yields "Picks".
constexpr std::array<std::string_view, 5> filterRaws{"All", "Picks", "Unrated", "Rejects", "AI Picks"};

// A user default that is a stored Boolean, else true.
bool storedBooleanOrTrue(const UserDefaults& defaults, std::string_view key) {
    // A missing value and one of another type both count as true; only a stored false turns the
    // setting off.
    const auto value = defaults.object(key);
    return value && value->boolean() ? *value->boolean() : true;
}

std::string photos(std::size_t count) { return std::to_string(count) + (count == 1 ? " photo" : " photos"); }

// The sentence the status line adds for photos the scan passed over, or nothing.
std::string skippedNames(std::size_t count) {
    if (count == 0) return {};
    if (count == 1) return "1 file with an unreadable name was skipped. ";
    return std::to_string(count) + " files with unreadable names were skipped. ";
}

} // namespace

std::string_view toRaw(SelvoModel::Filter filter) { return filterRaws[static_cast<std::size_t>(filter)]; }

template <>
std::optional<SelvoModel::Filter> fromRaw<SelvoModel::Filter>(std::string_view raw) {
    // Inverse of `toRaw` by exact comparison: "AI Picks" gives `Filter::ai`, while "picks" matches
    // nothing and gives no filter.
    for (const auto filter : SelvoModel::allFilters) {
        if (toRaw(filter) == raw) return filter;
    }
    return std::nullopt;
}

// `services_` is declared before the fields that read it here, so it is already filled when the
// defaults are looked up. `catalogs_` is declared before `delivery_` and its callback copies that
// pointer, so it has to be created in the body, once `delivery_` exists.
SelvoModel::SelvoModel(SelvoServices services, QObject* parent)
    : QObject(parent),
      services_(std::move(services)),
      autoAdvance_(storedBooleanOrTrue(*services_.defaults, "AutoAdvance")),
      showChecks_(storedBooleanOrTrue(*services_.defaults, "ShowChecks")),
      previews_(std::make_shared<SelvoKit::PreviewLoader>(previewCostLimit)),
      delivery_(std::make_shared<Delivery>(*this)),
      prefetcher_(std::make_unique<Prefetcher>(previews_, services_.tasks)),
      handoff_(std::make_unique<HandoffRun>(*this)) {
    // Every save's result reaches the model, also after its folder was closed or another opened.
    catalogs_ = std::make_unique<CatalogKeeper>(
        services_.catalogDirectory, services_.tasks,
        [delivery = delivery_](const std::shared_ptr<SelvoKit::Catalog>& catalog, std::error_code error) {
            // The callback shares ownership of the delivery and does not capture `this`, so it can
            // still be called after the model is destroyed.
            delivery->post([catalog, error](SelvoModel& model) { model.noteCatalogSave(catalog, error); });
        });
    // `ratingsChanged` is left out because a rating change need not show or hide a shot;
    // `setRatings` emits `visibleShotsChanged` itself.
    for (const auto signal : {&SelvoModel::shotsChanged, &SelvoModel::filterChanged, &SelvoModel::minimumStarsChanged,
                              &SelvoModel::aiPicksChanged})
        connect(this, signal, this, &SelvoModel::visibleShotsChanged);
    // The watcher is optional. No field is assigned on a mount change, so `published()` must be
    // called by hand for `changed()` to follow.
    if (services_.mountWatcher) {
        connect(services_.mountWatcher.get(), &MountWatcher::mountsChanged, this, [this] {
            emit recentFoldersChanged();
            published();
        });
    }
}

SelvoModel::~SelvoModel() {
    // Both calls come before any member is destroyed, while the model is still whole.
    aiStop_.request_stop();
    delivery_->modelGone();
}

// Raises the coalesced change signal once, after the current event-loop turn.
void SelvoModel::published() {
    // Three assignments in one turn queue a single call: the first sets the flag, the other two
    // return here.
    if (changePending_) return;
    changePending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the signal, so that a slot which changes a field queues another
            // `changed()` instead of having its change swallowed.
            changePending_ = false;
            emit changed();
        },
        Qt::QueuedConnection);
}

void SelvoModel::setShots(Shots shots) { assign(shots_, std::move(shots), &SelvoModel::shotsChanged); }

void SelvoModel::setRatings(SelvoKit::RatingsMap ratings) {
    if (assign(ratings_, std::move(ratings), &SelvoModel::ratingsChanged)) emit visibleShotsChanged();
}

void SelvoModel::setFilter(Filter filter) {
    // The selection is brought in line even when the filter was already set to this value.
    assign(filter_, filter, &SelvoModel::filterChanged);
    keepSelectionVisible();
}

void SelvoModel::setMinimumStars(int stars) {
    assign(minimumStars_, stars, &SelvoModel::minimumStarsChanged);
    keepSelectionVisible();
}

void SelvoModel::setMode(Mode mode) { assign(mode_, mode, &SelvoModel::modeChanged); }

void SelvoModel::setSelection(OptionalShotID selection) {
    assign(selection_, std::move(selection), &SelvoModel::selectionChanged);
}

void SelvoModel::setZoomed(bool zoomed) { assign(zoomed_, zoomed, &SelvoModel::zoomedChanged); }

void SelvoModel::setZoomAnchor(QPointF anchor) { assign(zoomAnchor_, anchor, &SelvoModel::zoomAnchorChanged); }

void SelvoModel::setShowHandoff(bool show) { assign(showHandoff_, show, &SelvoModel::showHandoffChanged); }

void SelvoModel::setShowAskAI(bool show) { assign(showAskAI_, show, &SelvoModel::showAskAIChanged); }

void SelvoModel::setBursts(BurstNumbers bursts) { assign(bursts_, std::move(bursts), &SelvoModel::burstsChanged); }

void SelvoModel::setAutoAdvance(bool on) {
    assign(autoAdvance_, on, &SelvoModel::autoAdvanceChanged);
    // Written even when the field did not change, so a value that came from the fallback becomes a
    // stored one.
    services_.defaults->set("AutoAdvance", on);
}

void SelvoModel::setShowChecks(bool on) {
    assign(showChecks_, on, &SelvoModel::showChecksChanged);
    services_.defaults->set("ShowChecks", on);
}

std::string SelvoModel::stepStatus() const {
    // Comes before the folder check because a warning can outlast the folder it arose in.
    if (catalogWarning_) return *catalogWarning_;
    if (!folder_)
        return "Open a folder of photos or a card. Selvo only reads them; ratings are kept separately until you "
               "hand off.";
    // Once shots are published, `folderStatus` reports the reading progress instead.
    if (shots_.empty() && loading_) return "Looking for photos…";
    // Said first, where a narrow status bar does not cut it off.
    return skippedNames(unreadableNames_) + folderStatus();
}

std::string SelvoModel::folderStatus() const {
    if (shots_.empty()) return "No photos in this folder.";
    // Reading takes precedence over checking, and both over the tally, so the counts appear only
    // when no background pass is being reported.
    if (loading_)
        return "Reading " + photos(shots_.size()) + "… " + std::to_string(detailsRead_) +
               " done. You can start picking now.";
    if (checking_)
        return "Checking sharpness and eyes on this computer… " + std::to_string(checked_) + " of " +
               std::to_string(shots_.size()) + ". You can keep picking.";
    const auto tally = counts();
    // The sum serves only as a test for zero: a single pick, reject or star replaces the key hints
    // with the tally.
    if (tally.picks + tally.rejects + tally.rated == 0)
        return "Pick with P, reject with X, rate with 1–5. Arrow keys move; Return switches between grid and single "
               "photo.";
    return std::to_string(tally.picks) + " picked, " + std::to_string(tally.rejects) + " rejected, " +
           std::to_string(tally.rated) + " rated, out of " + std::to_string(tally.total) +
           ". Hand off when you're done.";
}

Rating SelvoModel::rating(const std::string& id) const {
    const auto found = ratings_.find(id);
    return found == ratings_.end() ? Rating{} : found->second;
}

std::vector<std::vector<std::string>> SelvoModel::burstGroups() const {
    // The ordered map sorts groups by burst number, while ids within a group keep the order of
    // `shots_`. With shots a, b, c and bursts a→2, b→1, c→2 the result is {b}, {a, c}. Burst
    // entries for ids not in `shots_` are ignored.
    std::map<int, std::vector<std::string>> groups;
    for (const auto& shot : shots_) {
        if (const auto found = bursts_.find(shot.id); found != bursts_.end()) groups[found->second].push_back(shot.id);
    }
    std::vector<std::vector<std::string>> ordered;
    for (auto& [number, ids] : groups) ordered.push_back(std::move(ids));
    return ordered;
}

ShotIDs SelvoModel::restOfBursts() const {
    ShotIDs rest;
    for (const auto& group : burstGroups()) {
        for (const auto& id : group) {
            // A burst without an entry in `bestOfBurst_` contributes all its shots; shots outside
            // any burst never appear.
            if (!bestOfBurst_.contains(id)) rest.insert(id);
        }
    }
    return rest;
}

ShotIDs SelvoModel::eyesClosedIDs() const {
    ShotIDs ids;
    for (const auto& [id, assessment] : assessments_) {
        // One closed-eyes finding is enough, and shots without an assessment are not reported.
        if (assessment.eyesClosed > 0) ids.insert(id);
    }
    return ids;
}

std::size_t SelvoModel::count(const ShotIDs& unflaggedIn) const {
    std::size_t unflagged = 0;
    // The comparison adds 1 or 0. An id without a stored rating is judged by the default `Rating`
    // that `rating()` returns.
    for (const auto& id : unflaggedIn) unflagged += rating(id).flag == Rating::Flag::none;
    return unflagged;
}

} // namespace SelvoApp
