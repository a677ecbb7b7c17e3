// Timed harness for the culling views, run offscreen on a generated folder:
//   grid paint while scrolling 5,000 shots with a warm cache (99th percentile), key press to the next
//   prefetched photo shown, zoom to 100 % on a 24-megapixel JPEG, resident memory with 5,000 shots open.
// Run from a Release build: QT_QPA_PLATFORM=offscreen build/release/bench/SelvoApp/ViewsBench [shots]
#include "BenchFolder.h"

#include "SelvoApp/SelvoModel.h"
#include "SelvoApp/Views/GridView.h"
#include "SelvoApp/Views/LoupeView.h"
#include "SelvoApp/Views/PreviewFeed.h"
#include "SelvoApp/Views/ShotImage.h"
#include "SelvoApp/Views/ZoomView.h"

#include "support/TempDir.h"

#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

using SelvoApp::SelvoModel;

namespace {

using Clock = std::chrono::steady_clock;

double milliseconds(Clock::duration duration) { return std::chrono::duration<double, std::milli>(duration).count(); }

// Takes its own copy, so the caller's times stay in their order. The index is the fraction times
// the count, held to the last element: of 40 values, 0.5 picks index 20, and 1.0 gives 40, held to
// 39, the largest. The values must not be empty, as size() - 1 would wrap around.
double percentile(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(fraction * double(values.size())))];
}

long residentKilobytes() {
    // VmRSS is the memory resident now, not the peak. substr(6) drops the label, and stol skips
    // the blanks and stops before the unit. Without such a line the result is 0.
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

SelvoApp::Shots writeShots(const std::filesystem::path& folder, int count, QSize size) {
    SelvoApp::Shots shots;
    QImage image(size, QImage::Format_RGB32);
    for (int i = 0; i < count; ++i) {
        // Steps of 37 degrees share no factor with 360, so a hue comes back only after 360 photos.
        image.fill(QColor::fromHsv((i * 37) % 360, 160, 200));
        const auto file = folder / ("IMG_" + std::to_string(10000 + i) + ".jpg");
        image.save(QString::fromStdString(file.string()), "JPEG", 85);
        SelvoKit::Shot shot("IMG_" + std::to_string(10000 + i), {file});
        // The size is set by hand because these shots are built here rather than read from a
        // folder.
        shot.width = size.width();
        shot.height = size.height();
        shots.push_back(shot);
    }
    return shots;
}

// Scrolls over the first `warm` shots, whose grid previews are cached beforehand (all 5,000 would not fit
// the cache's 1.5 GB at 400 pixels).
void gridScrolling(SelvoModel& model, SelvoApp::PreviewFeed& feed, int warm) {
    // `warm` must not exceed the number of shots; main caps it at the count.
    for (int i = 0; i < warm; ++i) model.previews().preview(model.shots()[size_t(i)], SelvoApp::PreviewFeed::thumbnailPixels);
    SelvoApp::GridView grid(model, feed);
    grid.resize(1240 - 271, 760);
    grid.show();
    QApplication::processEvents();
    // Read after the first showing, so that the difference printed below covers the scroll alone.
    const int decodesBefore = feed.decodesStarted();
    std::vector<double> paints;
    QScrollBar* bar = grid.verticalScrollBar();
    // The last scroll position at which the row of the last warmed shot still lies just below the
    // viewport; going further would bring in shots whose previews were not loaded here.
    const int end = std::min(bar->maximum(), int(grid.geometry().cellRect(warm - 1).top()) - grid.viewport()->height());
    for (int value = 0; value <= end; value += 53) {
        bar->setValue(value);
        const auto start = Clock::now();
        // repaint() paints before it returns, where update() would only queue the paint. Moving
        // the bar stays outside the timed part.
        grid.viewport()->repaint();
        paints.push_back(milliseconds(Clock::now() - start));
    }
    std::printf("grid: %zu paints while scrolling through %d of %zu shots: median %.2f ms, 99th percentile %.2f ms "
                "(target < 8 ms); decodes started during the scroll: %d\n",
                paints.size(), warm, model.shots().size(), percentile(paints, 0.5), percentile(paints, 0.99),
                feed.decodesStarted() - decodesBefore);
}

// Needs at least 41 shots: the selection starts at index 0 and the loop steps to index 40.
void nextPhoto(SelvoModel& model, SelvoApp::PreviewFeed& feed) {
    model.setMode(SelvoModel::Mode::loupe);
    model.setSelection(model.shots().front().id);
    SelvoApp::LoupeView loupe(model, feed);
    loupe.resize(1240 - 271, 760);
    loupe.show();
    QApplication::processEvents();
    std::vector<double> presses;
    for (int i = 1; i <= 40; ++i) {
        const auto& next = model.shots()[size_t(i)];
        model.previews().preview(next, SelvoModel::screenPixels()); // prefetched
        const auto start = Clock::now();
        model.move(1);
        // The key tells the new photo from the previous one still on screen, and hasPreview()
        // makes sure that its picture is there too. The loop spins without sleeping, because a
        // sleep would show in times this short.
        const QString key = SelvoApp::PreviewFeed::key(next, SelvoModel::screenPixels());
        while (loupe.picture()->currentKey() != key || !loupe.picture()->hasPreview()) QApplication::processEvents();
        // Inside the timed part, so that the figure ends with the picture painted and not merely
        // delivered.
        loupe.repaint();
        presses.push_back(milliseconds(Clock::now() - start));
    }
    std::printf("single photo: key press to the next prefetched picture shown: median %.2f ms, worst %.2f ms "
                "(target < 16 ms)\n",
                percentile(presses, 0.5), percentile(presses, 1.0));
}

void zoom(const std::filesystem::path& folder, SelvoApp::PreviewFeed& feed) {
    const auto shots = writeShots(folder, 1, {6000, 4000});
    std::vector<double> runs;
    for (int run = 0; run < 5; ++run) {
        // The clock starts before the view exists, so each run pays for building, sizing and
        // showing it as well as for the picture.
        const auto start = Clock::now();
        SelvoApp::ZoomView view(shots.front(), {0.5, 0.5}, feed);
        view.resize(1240 - 271, 660);
        view.show();
        while (!view.showsPicture()) {
            QApplication::processEvents();
            // Adds at most a fraction of a millisecond to a wait measured against 250 ms, and
            // keeps this thread from using a whole core meanwhile.
            QThread::usleep(200);
        }
        view.repaint();
        runs.push_back(milliseconds(Clock::now() - start));
    }
    std::printf("zoom: 24-megapixel JPEG decoded and shown at 100 %%: median %.1f ms, worst %.1f ms (target < 250 ms)\n",
                percentile(runs, 0.5), percentile(runs, 1.0));
}

} // namespace

// The targets are only printed: the exit code is 0 whatever the figures are.
int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 5000;
    TestSupport::TempDir work;
    std::filesystem::create_directories(work / "Shoot");
    std::printf("writing %d photos…\n", count);
    const auto shots = writeShots(work / "Shoot", count, {600, 400});
    SelvoModel model(Bench::services(work / "Catalogs"));
    model.setShots(shots);
    SelvoApp::PreviewFeed feed(model.sharedPreviews(), model.services().tasks);
    gridScrolling(model, feed, std::min(count, 2500));
    // Measured after gridScrolling has returned and its grid is destroyed, while the model and its
    // preview cache are still alive.
    std::printf("resident memory with %d shots open and their grid previews cached: %.0f MB (target < 2 GB)\n", count,
                double(residentKilobytes()) / 1024);
    nextPhoto(model, feed);
    // The parent folder, not "Shoot": writeShots starts its names at IMG_10000 again and would
    // overwrite the first shot's file there.
    zoom(work.path(), feed);
    return 0;
}
