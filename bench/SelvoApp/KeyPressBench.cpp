// Key presses through the browser window, the way the photographer feels them: a star key sent to a shown
// BrowserView, from the press until the model's change has reached every view and the window is painted again.
// Grid and single photo, filters "All" (the shot stays) and "Unrated" (each star hides it), in folders of 1,000
// to 50,000 shots whose catalog holds a rating for every fifth shot, with the catalog saving after each press.
// Target: 99th percentile under 4 ms at 50,000 shots.
// Run from a Release build: QT_QPA_PLATFORM=offscreen build/release/bench/SelvoApp/KeyPressBench [presses]
#include "BenchFolder.h"

#include "SelvoApp/SelvoModel.h"
#include "SelvoApp/Views/BrowserView.h"
#include "SelvoApp/Views/PreviewFeed.h"

#include "SelvoKit/Catalog.h"

#include "support/TempDir.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <string>
#include <vector>

using SelvoApp::SelvoModel;

namespace {

// Small JPEGs of a few colours, the others hard links to them, in camera folders of 500.
SelvoApp::Shots writePhotos(const std::filesystem::path& folder, int count) {
    constexpr int colours = 8;
    const QSize size(240, 160);
    SelvoApp::Shots shots;
    for (int i = 0; i < count; ++i) {
        const std::string id = "DCIM/" + std::to_string(100 + i / 500) + "CANON/IMG_" + std::to_string(10000 + i);
        const auto file = folder / (id + ".JPG");
        if (i % 500 == 0) std::filesystem::create_directories(file.parent_path());
        if (i < colours) {
            QImage image(size, QImage::Format_RGB32);
            image.fill(QColor::fromHsv(i * 360 / colours, 160, 200));
            image.save(QString::fromStdString(file.string()), "JPEG", 85);
        } else {
            std::filesystem::create_hard_link(shots[std::size_t(i % colours)].files.front(), file);
        }
        SelvoKit::Shot shot(id, {file});
        shot.width = size.width();
        shot.height = size.height();
        shots.push_back(std::move(shot));
    }
    return shots;
}

// Runs the event loop, untimed, for a moment: the pause between two presses, in which pictures arrive.
void pause() {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 3) QApplication::processEvents();
}

struct Spread {
    double median, p99, worst;
};

Spread spread(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times[std::min(times.size() - 1, times.size() * 99 / 100)], times.back()};
}

// The time the press takes, and the processor time the GUI thread spends on it: the second tells the press's
// own cost apart from waits for a processor on a busy machine.
struct Figures {
    Spread wall, processor;
};

double threadMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

Figures measure(SelvoModel& model, SelvoApp::BrowserView& browser, SelvoModel::Mode mode, SelvoModel::Filter filter,
                int presses) {
    model.setMode(mode);
    model.setFilter(filter);
    model.move(-1'000'000); // the first visible shot
    for (int i = 0; i < 20; ++i) pause();
    std::vector<double> times, processor;
    for (int i = 0; i < presses; ++i) {
        const QString star = QString::number(i % 5 + 1);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_1 + i % 5, Qt::NoModifier, star);
        QElapsedTimer timer;
        timer.start();
        const double cpuStart = threadMilliseconds();
        QApplication::sendEvent(&browser, &press);
        QApplication::processEvents(); // the model's change signal, the views' refreshes and their paints
        QApplication::processEvents();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
        processor.push_back(threadMilliseconds() - cpuStart);
        pause();
    }
    return {spread(times), spread(processor)};
}

// The worst 99th percentile of the four kinds of presses.
double keyPresses(int count, int presses) {
    TestSupport::TempDir temporary;
    const auto shots = writePhotos(temporary / "Photos", count);
    const auto shoot = temporary / "Shoot"; // empty: its catalog holds the ratings
    std::filesystem::create_directories(shoot);
    const auto catalogs = temporary / "Catalogs";
    SelvoKit::RatingsMap ratings;
    for (std::size_t i = 0; i < shots.size(); i += 5)
        ratings.emplace(shots[i].id, SelvoKit::Rating{std::int64_t(i % 5 + 1), SelvoKit::Rating::Flag::none,
                                                      SelvoKit::Rating::Label::red});
    SelvoKit::Catalog(shoot, catalogs).adopt(ratings);

    SelvoModel model(Bench::services(catalogs));
    Bench::openAndSettle(model, shoot);
    model.setShots(shots);
    SelvoApp::PreviewFeed feed(model.sharedPreviews(), model.services().tasks);
    SelvoApp::BrowserView browser(model, feed);
    browser.resize(1240, 800);
    browser.show();
    QApplication::processEvents();

    double worst = 0;
    for (const auto mode : {SelvoModel::Mode::grid, SelvoModel::Mode::loupe}) {
        for (const auto filter : {SelvoModel::Filter::all, SelvoModel::Filter::unrated}) {
            const auto figures = measure(model, browser, mode, filter, presses);
            std::printf("%6d shots, %-12s %-8s median %6.2f ms, 99th percentile %6.2f ms, worst %6.2f ms; GUI "
                        "thread's processor median %5.2f ms, 99th percentile %5.2f ms%s\n",
                        count, mode == SelvoModel::Mode::grid ? "grid," : "single photo,",
                        (std::string(toRaw(filter)) + ":").c_str(), figures.wall.median, figures.wall.p99,
                        figures.wall.worst, figures.processor.median, figures.processor.p99,
                        model.catalogWarning() ? ", saves failed" : "");
            worst = std::max(worst, model.catalogWarning() ? 1e9 : figures.wall.p99);
        }
    }
    return worst;
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const int presses = argc > 1 ? std::atoi(argv[1]) : 300;
    std::printf("star keys through the browser, %d presses each:\n", presses);
    for (const int count : {1000, 5000, 20000}) keyPresses(count, presses);
    const double p99 = keyPresses(50000, presses);
    std::printf("worst 99th percentile at 50,000 shots: %.2f ms (target under 4 ms)\n", p99);
    return p99 < 4 ? 0 : 1;
}
