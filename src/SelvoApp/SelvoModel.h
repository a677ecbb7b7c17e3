#pragma once

#include "SelvoApp/RatingChanges.h"
#include "SelvoApp/RecentFolder.h"
#include "SelvoApp/SelvoServices.h"

#include "SelvoKit/Assessment.h"
#include "SelvoKit/PreviewLoader.h"
#include "SelvoKit/Rating.h"
#include "SelvoKit/Shot.h"

#include <QObject>
#include <QPointF>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace SelvoKit {
class AssessmentStore;
class Catalog;
}

namespace SelvoApp {

class CatalogKeeper;
class Delivery;
class HandoffRun;
class Prefetcher;
struct AskAIRequest;
struct AskAIWatcher;

using ShotIDs = std::unordered_set<std::string>;
using BurstNumbers = std::unordered_map<std::string, int>; // shot id → 1-based burst number
using AIPicks = std::unordered_map<std::string, std::string>; // shot id → reason
using OptionalFolder = std::optional<std::filesystem::path>;
using OptionalShotID = std::optional<std::string>;
using OptionalText = std::optional<std::string>;
using Shots = std::vector<SelvoKit::Shot>;

// The one piece of shared mutable state of the application: the open folder, its shots and ratings with their
// undo stack, the filter, mode, selection and zoom, the checks' results and the AI picks. Lives on the GUI thread;
// every published field has a change signal, and `changed()` follows any of them once per event-loop turn.
// Views read fields, assign them and call operations; background work hands its results back to the GUI thread
// and they are dropped when a folder was opened or closed meanwhile.
class SelvoModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(OptionalFolder folder READ folder NOTIFY folderChanged)
    Q_PROPERTY(Shots shots READ shots WRITE setShots NOTIFY shotsChanged)
    Q_PROPERTY(SelvoKit::RatingsMap ratings READ ratings WRITE setRatings NOTIFY ratingsChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(int detailsRead READ detailsRead NOTIFY detailsReadChanged)
    Q_PROPERTY(Filter filter READ filter WRITE setFilter NOTIFY filterChanged)
    Q_PROPERTY(int minimumStars READ minimumStars WRITE setMinimumStars NOTIFY minimumStarsChanged)
    Q_PROPERTY(Mode mode READ mode WRITE setMode NOTIFY modeChanged)
    Q_PROPERTY(OptionalShotID selection READ selection WRITE setSelection NOTIFY selectionChanged)
    Q_PROPERTY(bool zoomed READ zoomed WRITE setZoomed NOTIFY zoomedChanged)
    Q_PROPERTY(QPointF zoomAnchor READ zoomAnchor WRITE setZoomAnchor NOTIFY zoomAnchorChanged)
    Q_PROPERTY(bool showHandoff READ showHandoff WRITE setShowHandoff NOTIFY showHandoffChanged)
    Q_PROPERTY(bool showAskAI READ showAskAI WRITE setShowAskAI NOTIFY showAskAIChanged)
    Q_PROPERTY(AIPicks aiPicks READ aiPicks NOTIFY aiPicksChanged)
    Q_PROPERTY(BurstNumbers bursts READ bursts WRITE setBursts NOTIFY burstsChanged)
    Q_PROPERTY(bool autoAdvance READ autoAdvance WRITE setAutoAdvance NOTIFY autoAdvanceChanged)
    Q_PROPERTY(SelvoKit::AssessmentMap assessments READ assessments NOTIFY assessmentsChanged)
    Q_PROPERTY(ShotIDs soft READ soft NOTIFY softChanged)
    Q_PROPERTY(ShotIDs bestOfBurst READ bestOfBurst NOTIFY bestOfBurstChanged)
    Q_PROPERTY(bool checking READ checking NOTIFY checkingChanged)
    Q_PROPERTY(int checked READ checked NOTIFY checkedChanged)
    Q_PROPERTY(bool showChecks READ showChecks WRITE setShowChecks NOTIFY showChecksChanged)
    Q_PROPERTY(OptionalText catalogWarning READ catalogWarning NOTIFY catalogWarningChanged)

public:
    // Which shots the browser shows; raw values "All", "Picks", "Unrated", "Rejects", "AI Picks".
    enum class Filter { all, picks, unrated, rejects, ai };
    Q_ENUM(Filter)
    static constexpr Filter allFilters[] = {Filter::all, Filter::picks, Filter::unrated, Filter::rejects, Filter::ai};

    enum class Mode { grid, loupe };
    Q_ENUM(Mode)

    // For every shot one command changed, the rating it had before (the empty rating when it had none).
    using UndoEntry = SelvoKit::RatingsMap;

    struct Counts {
        int total = 0;
        int picks = 0;
        int rejects = 0;
        int rated = 0; // one star or more
        bool operator==(const Counts&) const = default;
    };

    // One pick of an AI answer.
    struct ShotReason {
        std::string shotID;
        std::string reason;
    };

    // Cost limit of the preview cache, in bytes.
    static constexpr std::size_t previewCostLimit = 1'500'000'000;

    explicit SelvoModel(SelvoServices services = SelvoServices::standard({}), QObject* parent = nullptr);
    ~SelvoModel() override;

    const SelvoServices& services() const { return services_; }

    // Published fields.
    const OptionalFolder& folder() const { return folder_; }
    const Shots& shots() const { return shots_; }
    void setShots(Shots shots);
    const SelvoKit::RatingsMap& ratings() const { return ratings_; }
    void setRatings(SelvoKit::RatingsMap ratings);
    bool loading() const { return loading_; }
    int detailsRead() const { return detailsRead_; }
    Filter filter() const { return filter_; }
    void setFilter(Filter filter);       // then keeps the selection visible
    int minimumStars() const { return minimumStars_; }
    void setMinimumStars(int stars);     // then keeps the selection visible
    Mode mode() const { return mode_; }
    void setMode(Mode mode);
    const OptionalShotID& selection() const { return selection_; }
    void setSelection(OptionalShotID selection);
    bool zoomed() const { return zoomed_; }
    void setZoomed(bool zoomed);
    QPointF zoomAnchor() const { return zoomAnchor_; } // unit coordinates of the picture
    void setZoomAnchor(QPointF anchor);
    bool showHandoff() const { return showHandoff_; }
    void setShowHandoff(bool show);
    bool showAskAI() const { return showAskAI_; }
    void setShowAskAI(bool show);
    const AIPicks& aiPicks() const { return aiPicks_; }
    const BurstNumbers& bursts() const { return bursts_; }
    void setBursts(BurstNumbers bursts);
    bool autoAdvance() const { return autoAdvance_; }
    void setAutoAdvance(bool on);        // kept in the user default "AutoAdvance"
    const SelvoKit::AssessmentMap& assessments() const { return assessments_; }
    const ShotIDs& soft() const { return soft_; }
    const ShotIDs& bestOfBurst() const { return bestOfBurst_; }
    bool checking() const { return checking_; }
    int checked() const { return checked_; }
    bool showChecks() const { return showChecks_; }
    void setShowChecks(bool on);         // kept in the user default "ShowChecks"
    // Why ratings are not safe on disk: the open folder's catalog file could not be read, or a catalog holds
    // ratings that could not be saved (also after its folder was closed). Cleared once that no longer holds.
    const OptionalText& catalogWarning() const { return catalogWarning_; }

    // Plain state.
    const std::vector<UndoEntry>& undoStack() const { return undoStack_; }
    SelvoKit::PreviewLoader& previews() const { return *previews_; }
    const std::shared_ptr<SelvoKit::PreviewLoader>& sharedPreviews() const { return previews_; }
    const std::shared_ptr<SelvoKit::Catalog>& catalog() const { return catalog_; }
    int openGeneration() const { return openGeneration_; }
    const OptionalFolder& accessed() const { return accessed_; }

    // Derived views.
    int step() const { return folder_ ? 1 : 0; }
    std::string stepStatus() const;
    Shots visibleShots() const;
    // What visibleShots() holds, read without copying: its size, its shots and where a shot stands in it.
    std::size_t visibleCount() const;
    const SelvoKit::Shot& visibleShot(std::size_t index) const { return shots_[visiblePositions()[index]]; }
    std::optional<std::size_t> visibleIndex(std::string_view id) const; // none for a shot not shown
    std::optional<SelvoKit::Shot> selectedShot() const;
    Counts counts() const;
    SelvoKit::Rating rating(const std::string& id) const;
    std::vector<RecentFolder> recentFolders() const;
    std::vector<std::vector<std::string>> burstGroups() const;
    ShotIDs restOfBursts() const;
    ShotIDs eyesClosedIDs() const;
    std::size_t count(const ShotIDs& unflaggedIn) const;

    // Selection and ratings.
    void move(int offset);
    void update(const RatingChange& change, bool advance);
    void setStars(int stars);
    void setLabel(SelvoKit::Rating::Label label);
    void unflag();
    void pick();
    void reject();
    void undo();

    // Folders.
    void open(const std::filesystem::path& folder);
    void close();

    // Before the application ends: tries every catalog that holds unsaved ratings once more, at once, on this
    // thread; returns the error of one that still failed (the warning then says so too).
    std::error_code saveRatingsNow();

    // Bulk commands: each changes only unflagged shots, as one undo entry.
    void rejectSoft();
    void rejectEyesClosed();
    void pickBestOfBursts();
    void rejectRestOfBursts();
    void pickAIPicks();
    void pickUnflagged(const ShotIDs& ids);
    void setAIPicks(const std::vector<ShotReason>& picks);

    // Ask an AI (AskAIRun.h). Sends the request off the GUI thread; its picks replace the AI picks unless the
    // folder was closed, replaced or opened again meanwhile; it goes on when its watcher stops watching.
    void askAI(const AskAIRequest& request, const AskAIWatcher& watcher);
    // Requested when the model goes (the application quits): transfers to an AI service end then.
    std::stop_token aiStop() const { return aiStop_.get_token(); }

    // The hand-off: one run at a time, which outlives the sheet that started it.
    HandoffRun& handoff() const { return *handoff_; }

    // Long side in pixels of the single-photo view's previews: the main screen's longer side in device pixels,
    // at most 3840; 2560 without a screen.
    static int screenPixels();
    static int screenPixels(double longerSidePoints, double scale);

signals:
    void changed();
    void folderChanged();
    void shotsChanged();
    void ratingsChanged();
    void loadingChanged();
    void detailsReadChanged();
    void filterChanged();
    void minimumStarsChanged();
    void modeChanged();
    void selectionChanged();
    void zoomedChanged();
    void zoomAnchorChanged();
    void showHandoffChanged();
    void showAskAIChanged();
    void aiPicksChanged();
    void burstsChanged();
    void autoAdvanceChanged();
    void assessmentsChanged();
    void softChanged();
    void bestOfBurstChanged();
    void checkingChanged();
    void checkedChanged();
    void showChecksChanged();
    void catalogWarningChanged();
    void undoStackChanged();
    // What visibleShots() returns may differ: the shots, filter, minimum stars or AI picks changed, or a rating
    // change shows or hides a shot.
    void visibleShotsChanged();
    // The recent folders read differently: a folder was remembered, or a volume was mounted or unmounted.
    void recentFoldersChanged();

private:
    void published();
    std::string folderStatus() const; // the status line of an open folder whose scan has published
    void keepSelectionVisible();
    // Where each shot stands and which the filter shows, so that a key press costs the same in a shoot of any
    // size. Rebuilt when read after the shots, the ratings, the filter, the minimum stars or the AI picks were
    // replaced; a rating change is followed shot by shot.
    struct Index {
        std::unordered_map<std::string_view, std::size_t> positions; // by id, viewing the ids in `shots_`
        std::vector<bool> shown;                                     // by position: passes the filter
        std::vector<std::size_t> visible;                            // the shown positions, ascending
        Counts counts;
        bool positionsStale = true;
        bool shownStale = true; // with the counts
        bool visibleStale = true;
    };
    const Index& index() const;
    // Marks what a replaced field makes stale, before anyone hears of the change.
    void replaced(const void* field);
    // The index takes in the shot's rating about to change; true when that shows or hides the shot.
    bool followRating(const std::string& id, const SelvoKit::Rating& changed);
    bool passesFilter(const std::string& id, const SelvoKit::Rating& rating) const;
    // Positions in `shots` of the visible shots, ascending.
    const std::vector<std::size_t>& visiblePositions() const { return index().visible; }
    std::optional<std::size_t> positionOf(std::string_view id) const;
    void select(std::size_t index, const std::vector<std::size_t>& visible);
    void store(const std::string& id, const SelvoKit::Rating& rating);
    void saveRatings();
    bool ratingsAccepted() const;
    void bulk(const ShotIDs& ids, const RatingChange& change);
    void pushUndo(UndoEntry entry);
    void holdAccess(const std::filesystem::path& folder);
    void publishShots(Shots shots, SelvoKit::RatingsMap ratings, std::size_t unreadableNames);
    void noteUnreadableNames(std::size_t count);
    void publishDetails(Shots shots, BurstNumbers bursts, std::vector<std::vector<std::string>> groups,
                        std::shared_ptr<SelvoKit::AssessmentStore> checks);
    void applyDemoRatings();
    void runChecks(const Ticket& folderWork, std::vector<std::vector<std::string>> groups,
                   std::shared_ptr<SelvoKit::AssessmentStore> store);
    void publishChecks(const SelvoKit::AssessmentMap& results, const std::vector<std::vector<std::string>>& groups);
    void noteCatalogSave(const std::shared_ptr<SelvoKit::Catalog>& catalog, std::error_code error);
    void refreshCatalogWarning();
    void remember(const std::filesystem::path& folder);
    void prefetch(std::size_t index, const std::vector<std::size_t>& visible);
    template <class Value>
    bool assign(Value& field, Value value, void (SelvoModel::*signal)());

    SelvoServices services_;

    OptionalFolder folder_;
    Shots shots_;
    SelvoKit::RatingsMap ratings_;
    bool loading_ = false;
    int detailsRead_ = 0;
    Filter filter_ = Filter::all;
    int minimumStars_ = 0;
    Mode mode_ = Mode::grid;
    OptionalShotID selection_;
    bool zoomed_ = false;
    QPointF zoomAnchor_{0.5, 0.5};
    bool showHandoff_ = false;
    bool showAskAI_ = false;
    AIPicks aiPicks_;
    BurstNumbers bursts_;
    bool autoAdvance_ = true;
    SelvoKit::AssessmentMap assessments_;
    ShotIDs soft_;
    ShotIDs bestOfBurst_;
    bool checking_ = false;
    int checked_ = 0;
    bool showChecks_ = true;
    OptionalText catalogWarning_;

    mutable Index index_;

    std::vector<UndoEntry> undoStack_;
    std::shared_ptr<SelvoKit::PreviewLoader> previews_;
    std::shared_ptr<SelvoKit::Catalog> catalog_;
    std::unique_ptr<CatalogKeeper> catalogs_;
    // The open folder's catalog file could not be read: its ratings are published again once it can.
    bool catalogUnread_ = false;
    int openGeneration_ = 0;
    // The open folder's background work: cancelled when another folder opens or this one closes, so that
    // nothing of it reaches the model afterwards.
    Ticket folderWork_;
    OptionalFolder accessed_;
    // Photos of the open folder that its scan passed over for a path that is not UTF-8.
    std::size_t unreadableNames_ = 0;
    // True from an open until its scan publishes the folder's shots: rating changes wait for them.
    bool awaitingShots_ = false;
    bool changePending_ = false;

    std::shared_ptr<Delivery> delivery_;
    std::unique_ptr<Prefetcher> prefetcher_;
    std::stop_source aiStop_;
    std::unique_ptr<HandoffRun> handoff_;
};

// Sets a published field and signals when the value changed; true when it did.
template <class Value>
bool SelvoModel::assign(Value& field, Value value, void (SelvoModel::*signal)()) {
    if (field == value) return false;
    field = std::move(value);
    replaced(&field);
    emit(this->*signal)();
    published();
    return true;
}

// Raw values of the filter: exact, case-sensitive.
std::string_view toRaw(SelvoModel::Filter filter);
template <class Enumeration>
std::optional<Enumeration> fromRaw(std::string_view raw);
template <>
std::optional<SelvoModel::Filter> fromRaw<SelvoModel::Filter>(std::string_view raw);

} // namespace SelvoApp
