// The first screen of a fresh folder: from SelvoModel::open of a folder of 24-megapixel JPEGs, never opened
// before, to every cell the grid shows having its picture, while the scan, the metadata pass and the checks run
// as they do in the application. Peer: one `vipsthumbnail -s 400` per shown photo, as many at once as the
// machine has cores. Also the engine alone making those previews on as many threads.
// Run from a Release build: QT_QPA_PLATFORM=offscreen build/release/bench/SelvoApp/FirstScreenBench [photos]
#include "BenchFolder.h"

#include "SelvoApp/SelvoModel.h"
#include "SelvoApp/ThreadPoolTaskRunner.h"
#include "SelvoApp/Views/GridView.h"
#include "SelvoApp/Views/PreviewFeed.h"

#include "support/TempDir.h"

#include <QApplication>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double milliseconds(Clock::duration duration) { return std::chrono::duration<double, std::milli>(duration).count(); }

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The shots whose cells the grid shows.
std::vector<SelvoKit::Shot> shownCells(const SelvoApp::GridView& grid) {
    const auto [first, last] = grid.geometry().cellsIn(0, grid.viewport()->height());
    std::vector<SelvoKit::Shot> shown;
    for (int i = first; i < std::min(last, grid.cellCount()); ++i) shown.push_back(grid.shotInCell(i));
    return shown;
}

// One fresh open: its own catalogs folder, its own model and preview cache.
double firstScreen(const std::filesystem::path& folder, const std::filesystem::path& catalogs, int count,
                   std::vector<SelvoKit::Shot>& shown) {
    SelvoApp::SelvoModel model(Bench::services(catalogs));
    SelvoApp::PreviewFeed feed(model.sharedPreviews(), model.services().tasks);
    SelvoApp::GridView grid(model, feed);
    grid.resize(1240 - 271, 760);
    grid.show();
    QApplication::processEvents();
    const auto start = Clock::now();
    model.open(folder);
    Bench::waitUntil([&] {
        if (grid.cellCount() != count) return false;
        shown = shownCells(grid);
        return std::all_of(shown.begin(), shown.end(), [&](const SelvoKit::Shot& shot) {
            return feed.cached(shot, SelvoApp::PreviewFeed::thumbnailPixels).has_value();
        });
    });
    grid.viewport()->repaint();
    return milliseconds(Clock::now() - start);
}

double vipsThumbnails(const std::vector<SelvoKit::Shot>& shots, const std::filesystem::path& out, int parallel) {
    std::filesystem::create_directories(out);
    const auto start = Clock::now();
    std::vector<std::unique_ptr<QProcess>> running;
    std::size_t next = 0;
    while (next < shots.size() || !running.empty()) {
        while (next < shots.size() && int(running.size()) < parallel) {
            auto process = std::make_unique<QProcess>();
            process->start("vipsthumbnail", {QString::fromStdString(shots[next].files.front().string()), "-s", "400",
                                             "-o", QString::fromStdString((out / "%s.jpg").string())});
            running.push_back(std::move(process));
            ++next;
        }
        running.front()->waitForFinished(-1);
        running.erase(running.begin());
    }
    return milliseconds(Clock::now() - start);
}

double engineAlone(const std::vector<SelvoKit::Shot>& shots) {
    SelvoKit::PreviewLoader loader(SelvoApp::SelvoModel::previewCostLimit);
    SelvoApp::ThreadPoolTaskRunner runner;
    const auto start = Clock::now();
    runner.concurrentPerform(shots.size(), [&](std::size_t i) {
        loader.preview(shots[i], SelvoApp::PreviewFeed::thumbnailPixels);
    });
    return milliseconds(Clock::now() - start);
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 60;
    const int cores = QThread::idealThreadCount();
    TestSupport::TempDir work;
    std::printf("writing %d 24-megapixel JPEGs…\n", count);
    Bench::writePhotos(work / "Shoot", count);

    constexpr int runs = 5;
    std::vector<double> ours, peer, alone;
    std::vector<SelvoKit::Shot> shown;
    for (int run = 0; run < runs; ++run) {
        ours.push_back(firstScreen(work / "Shoot", work / ("Catalogs" + std::to_string(run)), count, shown));
        peer.push_back(vipsThumbnails(shown, work / ("Thumbnails" + std::to_string(run)), cores));
        alone.push_back(engineAlone(shown));
    }
    const double ratio = median(ours) / median(peer);
    std::printf("first screen of a fresh folder (%zu cells of %d photos), median of %d: %.0f ms; %d parallel "
                "vipsthumbnail: %.0f ms; ratio %.2f (target: at most 1.0); the engine alone on %d threads: %.0f ms "
                "(%.2f of the peer)\n",
                shown.size(), count, runs, median(ours), cores, median(peer), ratio, cores, median(alone),
                median(alone) / median(peer));
    return 0;
}
