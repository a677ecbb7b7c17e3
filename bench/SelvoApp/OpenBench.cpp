// From SelvoModel::open of a folder of 2,000 RAW+JPEG shots to the first publication of its shots (listed,
// sidecars read, catalog adopted), warm. Target: under 1 second.

#include "BenchFolder.h"

#include "support/TempDir.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    TestSupport::TempDir temporary;
    const auto shoot = temporary / "Shoot";
    constexpr int pairs = 2000;
    Bench::writeShoot(shoot, pairs);
    SelvoApp::SelvoModel model(Bench::services(temporary / "Catalogs"));

    // The first open warms the file cache and stores the checks' results, so later passes find nothing to do.
    Bench::openAndSettle(model, shoot);

    constexpr int opens = 10;
    std::vector<double> times;
    for (int i = 0; i < opens; ++i) {
        model.close();
        QElapsedTimer timer;
        timer.start();
        model.open(shoot);
        Bench::waitUntil([&] { return !model.shots().empty(); });
        times.push_back(timer.nsecsElapsed() / 1e6);
        Bench::waitUntil([&] { return !model.loading() && !model.checking(); });
    }
    std::sort(times.begin(), times.end());
    std::printf("open of %d RAW+JPEG shots to the first publication, %d warm opens: median %.1f ms, max %.1f ms "
                "(target: under 1000 ms)\n",
                int(model.shots().size()), opens, times[times.size() / 2], times.back());
    return times.back() < 1000 ? 0 : 1;
}
