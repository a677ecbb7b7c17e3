// Opening and closing folders, holding access to them, and prefetching previews around the selection.
#include "SelvoApp/SelvoModel.h"

#include "SelvoApp/Prefetcher.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace SelvoApp {

void SelvoModel::open(const std::filesystem::path& folder) {
    ++openGeneration_;
    assign(folder_, OptionalFolder(folder), &SelvoModel::folderChanged);
    setSelection(std::nullopt);
    setZoomed(false);
    setFilter(Filter::all);
    assign(loading_, true, &SelvoModel::loadingChanged);
    assign(detailsRead_, 0, &SelvoModel::detailsReadChanged);
    setBursts({});
    assign(aiPicks_, {}, &SelvoModel::aiPicksChanged);
    assign(soft_, {}, &SelvoModel::softChanged);
    assign(bestOfBurst_, {}, &SelvoModel::bestOfBurstChanged);
    if (!undoStack_.empty()) {
        undoStack_.clear();
        emit undoStackChanged();
    }
    assign(catalogWarning_, {}, &SelvoModel::catalogWarningChanged);
    awaitingShots_ = true;
    holdAccess(folder);
    remember(folder);
}

void SelvoModel::close() {
    ++openGeneration_;
    assign(folder_, {}, &SelvoModel::folderChanged);
    setShots({});
    setRatings({});
    setSelection(std::nullopt);
    assign(loading_, false, &SelvoModel::loadingChanged);
    assign(checking_, false, &SelvoModel::checkingChanged);
    awaitingShots_ = false;
}

// Outside the sandbox every folder can be read; inside, access to the opened folder is held until another opens.
void SelvoModel::holdAccess(const std::filesystem::path& folder) {
    if (!services_.sandboxed || accessed_ == folder) return;
    accessed_ = folder; // starting access always succeeds here, and stopping the old one needs nothing
}

void SelvoModel::prefetch(std::size_t index, const Shots& shots) {
    const int pixels = screenPixels();
    const long around = static_cast<long>(index);
    for (const long candidate : {around + 1, around + 2, around - 1, around + 3}) {
        if (candidate < 0 || candidate >= static_cast<long>(shots.size())) continue;
        prefetcher_->request(shots[static_cast<std::size_t>(candidate)], pixels);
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
