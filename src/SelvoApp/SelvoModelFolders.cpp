// Opening and closing folders, holding access to them, and prefetching previews around the selection.
#include "SelvoApp/SelvoModel.h"

#include "SelvoApp/CatalogKeeper.h"
#include "SelvoApp/Delivery.h"
#include "SelvoApp/FolderScan.h"
#include "SelvoApp/Prefetcher.h"

#include "SelvoKit/AssessmentStore.h"
#include "SelvoKit/Bursts.h"
#include "SelvoKit/Catalog.h"
#include "SelvoKit/ShotScanner.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>

namespace SelvoApp {

using SelvoKit::Rating;

namespace {

// The folder as an absolute path without a trailing "/".
std::filesystem::path folderPath(const std::filesystem::path& requested) {
    std::error_code error;
    auto folder = std::filesystem::absolute(requested, error);
    if (error) folder = requested;
    if (!folder.has_filename() && folder.has_relative_path()) folder = folder.parent_path();
    return folder;
}

// The ratings of the launch key LXDemoRatings, by shot position modulo 10.
constexpr std::array<Rating, 10> demoRatings{{
    {4, Rating::Flag::pick, Rating::Label::none},
    {2, Rating::Flag::none, Rating::Label::none},
    {},
    {5, Rating::Flag::pick, Rating::Label::green},
    {},
    {3, Rating::Flag::none, Rating::Label::none},
    {0, Rating::Flag::reject, Rating::Label::none},
    {3, Rating::Flag::none, Rating::Label::yellow},
    {},
    {1, Rating::Flag::none, Rating::Label::none},
}};

constexpr double burstGap = 1.0;
constexpr std::size_t detailsProgressStep = 50;

} // namespace

void SelvoModel::open(const std::filesystem::path& requested) {
    const auto folder = folderPath(requested);
    ++openGeneration_;
    folderWork_.cancel();
    folderWork_ = Ticket();
    assign(folder_, OptionalFolder(folder), &SelvoModel::folderChanged);
    setSelection(std::nullopt);
    setZoomed(false);
    setFilter(Filter::all);
    assign(loading_, true, &SelvoModel::loadingChanged);
    assign(detailsRead_, 0, &SelvoModel::detailsReadChanged);
    setBursts({});
    assign(assessments_, {}, &SelvoModel::assessmentsChanged);
    assign(aiPicks_, {}, &SelvoModel::aiPicksChanged);
    assign(soft_, {}, &SelvoModel::softChanged);
    assign(bestOfBurst_, {}, &SelvoModel::bestOfBurstChanged);
    if (!undoStack_.empty()) {
        undoStack_.clear();
        emit undoStackChanged();
    }
    noteUnreadableNames(0);
    awaitingShots_ = true;
    holdAccess(folder);
    catalog_ = catalogs_->catalogFor(folder);
    refreshCatalogWarning();
    remember(folder);

    // The scan works on its own list and the catalog it was given; every step it hands back is dropped once
    // another folder was opened or this one closed. A runner outlives the tasks it runs.
    services_.tasks->detach(TaskRunner::Priority::userInitiated, [delivery = delivery_, tasks = services_.tasks.get(),
                                                                  catalog = catalog_, folder, folderWork = folderWork_,
                                                                  storeIn = services_.catalogDirectory] {
        auto listing = SelvoKit::ShotScanner::listing(folder);
        const auto& shots = listing.shots;
        // The folder opened again keeps its catalog object: the file is read again for what another running
        // copy wrote meanwhile, and ratings an earlier save could not write are tried again.
        catalog->reload();
        auto saved = catalog->adopt(FolderScan::sidecarRatings(shots));
        if (!saved) saved = catalog->save();
        delivery->post([catalog, saved](SelvoModel& model) { model.noteCatalogSave(catalog, saved); });
        delivery->post(folderWork, [shots, ratings = catalog->ratings(),
                                    unreadable = listing.unreadableNames](SelvoModel& model) mutable {
            model.publishShots(std::move(shots), std::move(ratings), unreadable);
        });

        auto details = shots;
        std::mutex lock;
        std::size_t finished = 0;
        tasks->concurrentPerform(shots.size(), [&](std::size_t i) {
            if (!delivery->modelExists()) return; // the application quits: nobody reads these any more
            auto read = SelvoKit::ShotScanner::readDetails(shots[i]);
            std::size_t n = 0;
            {
                std::lock_guard guard(lock);
                details[i] = std::move(read);
                n = ++finished;
            }
            if (n % detailsProgressStep == 0) {
                delivery->post(folderWork, [n](SelvoModel& model) {
                    // Posts from several threads may arrive out of order; the count never goes back.
                    model.assign(model.detailsRead_, std::max(model.detailsRead_, static_cast<int>(n)),
                                 &SelvoModel::detailsReadChanged);
                });
            }
        });

        auto groups = SelvoKit::Bursts::group(details, burstGap);
        auto numbers = FolderScan::burstNumbers(groups);
        // The stored results of the checks are read here too, not on the GUI thread.
        auto checks = std::make_shared<SelvoKit::AssessmentStore>(folder, storeIn);
        delivery->post(folderWork, [details = std::move(details), numbers = std::move(numbers),
                                    groups = std::move(groups), checks = std::move(checks)](SelvoModel& model) mutable {
            model.publishDetails(std::move(details), std::move(numbers), std::move(groups), std::move(checks));
        });
    });
}

void SelvoModel::publishShots(Shots shots, SelvoKit::RatingsMap ratings, std::size_t unreadableNames) {
    OptionalShotID first = shots.empty() ? OptionalShotID() : OptionalShotID(shots.front().id);
    noteUnreadableNames(unreadableNames);
    setShots(std::move(shots));
    setRatings(std::move(ratings));
    setSelection(std::move(first));
    awaitingShots_ = false;
    refreshCatalogWarning();
    // Only from the command line: a stored value must never rate a user's folder.
    if (const auto demo = services_.defaults->argument("LXDemoRatings"); demo && demo->readsTrue()) applyDemoRatings();
}

void SelvoModel::publishDetails(Shots shots, BurstNumbers bursts, std::vector<std::vector<std::string>> groups,
                                std::shared_ptr<SelvoKit::AssessmentStore> checks) {
    const int count = static_cast<int>(shots.size());
    setShots(std::move(shots));
    setBursts(std::move(bursts));
    assign(detailsRead_, count, &SelvoModel::detailsReadChanged);
    assign(loading_, false, &SelvoModel::loadingChanged);
    runChecks(folderWork_, std::move(groups), std::move(checks));
}

// Told in the status line: the scan passes over photos whose path is not UTF-8.
void SelvoModel::noteUnreadableNames(std::size_t count) {
    if (unreadableNames_ == count) return;
    unreadableNames_ = count;
    published();
}

void SelvoModel::applyDemoRatings() {
    for (std::size_t i = 0; i < shots_.size(); ++i) store(shots_[i].id, demoRatings[i % demoRatings.size()]);
    saveRatings();
}

void SelvoModel::close() {
    ++openGeneration_;
    folderWork_.cancel();
    assign(folder_, {}, &SelvoModel::folderChanged);
    setShots({});
    setRatings({});
    setSelection(std::nullopt);
    noteUnreadableNames(0);
    assign(loading_, false, &SelvoModel::loadingChanged);
    assign(checking_, false, &SelvoModel::checkingChanged);
    awaitingShots_ = false;
    refreshCatalogWarning();
}

// Outside the sandbox every folder can be read; inside, access to the opened folder is held until another opens.
void SelvoModel::holdAccess(const std::filesystem::path& folder) {
    if (!services_.sandboxed || accessed_ == folder) return;
    accessed_ = folder; // starting access always succeeds here, and stopping the old one needs nothing
}

void SelvoModel::prefetch(std::size_t index, const std::vector<std::size_t>& visible) {
    const int pixels = screenPixels();
    const long around = static_cast<long>(index);
    for (const long candidate : {around + 1, around + 2, around - 1, around + 3}) {
        if (candidate < 0 || candidate >= static_cast<long>(visible.size())) continue;
        prefetcher_->request(shots_[visible[static_cast<std::size_t>(candidate)]], pixels);
    }
}

int SelvoModel::screenPixels() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return 2560;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return 2560;
    const QSize size = screen->geometry().size();
    return screenPixels(std::max(size.width(), size.height()), screen->devicePixelRatio());
}

int SelvoModel::screenPixels(double longerSidePoints, double scale) {
    return std::min(3840, static_cast<int>(std::trunc(longerSidePoints * scale)));
}

} // namespace SelvoApp
