// SelvoModel::update (a star key with auto-advance) on a folder whose catalog holds 10,000 ratings: each call
// pushes an undo entry, rewrites the catalog file and moves on. Target: 99th percentile under 16 ms.

#include "BenchFolder.h"

#include "support/TempDir.h"

#include "SelvoKit/Catalog.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    TestSupport::TempDir temporary;
    const auto shoot = temporary / "Shoot";
    constexpr int pairs = 10000;
    const auto ids = Bench::writeShoot(shoot, pairs);
    const auto catalogs = temporary / "Catalogs";
    SelvoKit::RatingsMap ratings;
    for (std::size_t i = 0; i < ids.size(); ++i)
        ratings.emplace(ids[i], SelvoKit::Rating{std::int64_t(i % 5 + 1), SelvoKit::Rating::Flag::none, SelvoKit::Rating::Label::red});
    SelvoKit::Catalog(shoot, catalogs).adopt(ratings);
    SelvoApp::SelvoModel model(Bench::services(catalogs));
    Bench::openAndSettle(model, shoot);

    constexpr int calls = 1000;
    std::vector<double> times;
    for (int i = 0; i < calls; ++i) {
        QElapsedTimer timer;
        timer.start();
        model.setStars(i % 5 + 1);
        times.push_back(timer.nsecsElapsed() / 1e6);
        QCoreApplication::processEvents();
    }
    std::sort(times.begin(), times.end());
    const double p99 = times[times.size() * 99 / 100];
    std::printf("update with %zu ratings in the catalog, %d calls: median %.2f ms, 99th percentile %.2f ms, max %.2f "
                "ms%s (target: 99th percentile under 16 ms)\n",
                model.ratings().size(), calls, times[times.size() / 2], p99, times.back(),
                model.catalogWarning() ? ", saves failed" : "");
    return p99 < 16 && !model.catalogWarning() ? 0 : 1;
}
