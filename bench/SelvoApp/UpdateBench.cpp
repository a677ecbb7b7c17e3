// SelvoModel::update (a star key with auto-advance) in opened folders of 1,000 to 50,000 shots whose catalog holds
// a rating for every fifth shot: each call pushes an undo entry, hands the rating to the catalog, queues its save
// and moves on. The photos are empty files, so that opening one does not wait for the checks.
// Target: 99th percentile under 4 ms at 50,000 shots.

#include "BenchFolder.h"

#include "support/TempDir.h"

#include "SelvoKit/Catalog.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <vector>

namespace {

// Empty JPEG files in camera folders of 500; their ids.
std::vector<std::string> writeEmptyShoot(const std::filesystem::path& folder, int shots) {
    std::vector<std::string> ids;
    for (int i = 0; i < shots; ++i) {
        ids.push_back("DCIM/" + std::to_string(100 + i / 500) + "CANON/IMG_" + std::to_string(10000 + i));
        const auto file = folder / (ids.back() + ".JPG");
        if (i % 500 == 0) std::filesystem::create_directories(file.parent_path());
        std::ofstream{file};
    }
    return ids;
}

// The 99th percentile of the key presses, in milliseconds.
double keyPresses(int shots) {
    TestSupport::TempDir temporary;
    const auto shoot = temporary / "Shoot";
    const auto ids = writeEmptyShoot(shoot, shots);
    const auto catalogs = temporary / "Catalogs";
    SelvoKit::RatingsMap ratings;
    for (std::size_t i = 0; i < ids.size(); i += 5)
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
    std::printf("%6zu shots, %5zu ratings: median %.3f ms, 99th percentile %.3f ms, max %.2f ms%s\n",
                model.shots().size(), model.ratings().size(), times[times.size() / 2], p99, times.back(),
                model.catalogWarning() ? ", saves failed" : "");
    return model.catalogWarning() ? 1e9 : p99;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    std::printf("update, %d calls per folder:\n", 1000);
    for (const int shots : {1000, 5000, 20000}) keyPresses(shots);
    const double p99 = keyPresses(50000);
    std::printf("99th percentile at 50,000 shots: %.3f ms (target under 4 ms)\n", p99);
    return p99 < 4 ? 0 : 1;
}
