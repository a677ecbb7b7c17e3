// Hand-off of a 2,000-shot RAW+JPEG card from the sheet, as the user starts it, every option on: sidecars and the
// flags file in place, a verified copy of the 500 picks to another folder of the same disk with the location left
// out of the JPEG copies, the 300 rejects moved aside, and the folder opened again. Figures: the run's wall time
// until the report shows, the longest time the GUI thread's event loop did not turn meanwhile (target: never over
// 16 ms), the same for the folder opened again until it is listed and for the put-back of the rejects (it runs on
// the GUI thread), and each step's share of the run, timed step by step afterwards on the same card. Needs exiftool (to give the JPEGs a GPS
// location). Run from a Release build:
//   QT_QPA_PLATFORM=offscreen build/release/bench/SelvoApp/HandoffBench [working folder] [RAW size in KiB]
// The working folder needs about 1.4 × (RAW size + 300 KiB) × 2,000 free; the default RAW size is 1024 KiB.

#include "BenchFolder.h"

#include "SelvoApp/HandoffPlan.h"
#include "SelvoApp/HandoffRun.h"
#include "SelvoApp/Views/BrowserView.h"
#include "SelvoApp/Views/HandoffView.h"
#include "SelvoApp/Views/PreviewFeed.h"
#include "SelvoApp/Views/Sheet.h"

#include "support/Program.h"
#include "support/TempDir.h"

#include "SelvoKit/HandoffCopy.h"
#include "SelvoKit/HandoffFlags.h"
#include "SelvoKit/HandoffMoves.h"
#include "SelvoKit/HandoffSidecars.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <random>
#include <utility>

namespace {

using Clock = std::chrono::steady_clock;
using SelvoKit::Rating;
namespace Handoff = SelvoKit::Handoff;

constexpr int shots = 2000;

double msSince(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

// A JPEG of about 300 KiB of noise, with a GPS location as cameras with a phone link write it.
QByteArray locatedJPEG(const std::filesystem::path& work) {
    QImage image(960, 640, QImage::Format_RGB32);
    QRandomGenerator noise(7);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) row[x] = qRgb(x / 4 + int(noise.bounded(48)), y / 3, int(noise.bounded(255)));
    }
    const auto file = work / "located.jpg";
    image.save(QString::fromStdString(file.string()), "JPEG", 90);
    std::vector<std::string> tagging{"exiftool", "-q", "-overwrite_original", "-Make=Nikon", "-Model=NIKON Z 6",
                                     "-GPSLatitude=51.5007", "-GPSLatitudeRef=N", "-GPSLongitude=0.1246",
                                     "-GPSLongitudeRef=W", file.string()};
    TestSupport::runChecked(tagging);
    QFile tagged(QString::fromStdString(file.string()));
    tagged.open(QIODevice::ReadOnly);
    return tagged.readAll();
}

// The card: shots in camera folders of 500, each a RAW file of varied bytes and the located JPEG.
void writeCard(const std::filesystem::path& card, std::size_t rawBytes, const QByteArray& jpeg) {
    std::mt19937_64 random(42);
    std::vector<std::uint64_t> raw(rawBytes / 8);
    for (int i = 0; i < shots; ++i) {
        const auto base = card / ("DCIM/" + std::to_string(100 + i / 500) + "NIKON/DSC_" + std::to_string(1000 + i));
        std::filesystem::create_directories(base.parent_path());
        for (auto& word : raw) word = random();
        std::ofstream(base.string() + ".NEF", std::ios::binary)
            .write(reinterpret_cast<const char*>(raw.data()), std::streamsize(raw.size() * 8));
        std::ofstream(base.string() + ".JPG", std::ios::binary).write(jpeg.constData(), jpeg.size());
    }
}

// 500 picks with 3 stars, 300 rejects, 500 shots with 2 stars, the rest unrated.
Rating ratingOf(int position) {
    if (position % 4 == 0) return {3, Rating::Flag::pick, Rating::Label::none};
    if (position % 20 == 1 || position % 20 == 5 || position % 20 == 9) return {0, Rating::Flag::reject, Rating::Label::none};
    if (position % 4 == 2) return {2, Rating::Flag::none, Rating::Label::green};
    return {};
}

double threadCPUms() {
    timespec used{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used);
    return double(used.tv_sec) * 1e3 + double(used.tv_nsec) / 1e6;
}

// How long the GUI thread's event loop went without turning while it was watched: the longest wall-clock wait
// between two turns, and the longest time the thread itself was busy between two turns (its CPU time; on a loaded
// machine the wall-clock wait also holds the time other processes had the core).
class EventLoopWatch {
public:
    struct Blocks {
        double wall = 0;
        double busy = 0;
    };

    EventLoopWatch() {
        ticker.setTimerType(Qt::PreciseTimer);
        ticker.setInterval(1);
        QObject::connect(&ticker, &QTimer::timeout, [this] { turned(); });
    }
    void start() {
        longest = {};
        lastTurn = Clock::now();
        lastCPU = threadCPUms();
        ticker.start();
    }
    // The longest blocks since start() or the last lap.
    Blocks lap() {
        turned();
        return std::exchange(longest, {});
    }
    void stop() { ticker.stop(); }

private:
    void turned() {
        const auto now = Clock::now();
        const double cpu = threadCPUms();
        longest.wall = std::max(longest.wall, std::chrono::duration<double, std::milli>(now - lastTurn).count());
        longest.busy = std::max(longest.busy, cpu - lastCPU);
        lastTurn = now;
        lastCPU = cpu;
    }

    QTimer ticker;
    Clock::time_point lastTurn;
    double lastCPU = 0;
    Blocks longest;
};

// Answers the folder panel with the destination.
class DestinationChooser final : public SelvoApp::FolderChooser {
public:
    explicit DestinationChooser(std::filesystem::path destination) : destination(std::move(destination)) {}
    std::optional<std::filesystem::path> chooseFolder(const Request&) override { return destination; }
    std::optional<std::filesystem::path> chooseSaveLocation(const SaveRequest&) override { return std::nullopt; }

private:
    std::filesystem::path destination;
};

void removeHandedOff(const std::filesystem::path& card, const std::filesystem::path& destination) {
    std::filesystem::remove_all(destination);
    std::vector<std::filesystem::path> written;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(card)) {
        if (entry.path().extension() == ".xmp" || entry.path().filename() == Handoff::flagsListName)
            written.push_back(entry.path());
    }
    for (const auto& file : written) std::filesystem::remove(file);
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    TestSupport::TempDir temporary;
    const std::filesystem::path work = argc > 1 ? std::filesystem::path(argv[1]) : temporary.path();
    const std::size_t rawBytes = (argc > 2 ? std::stoul(argv[2]) : 1024) * 1024;
    const auto card = work / "Card";
    const auto destination = work / "Backup";
    std::filesystem::remove_all(card);
    std::filesystem::remove_all(destination);
    const QByteArray jpeg = locatedJPEG(temporary.path());
    writeCard(card, rawBytes, jpeg);

    auto services = Bench::services(temporary / "Catalogs");
    services.folderChooser = std::make_shared<DestinationChooser>(destination);
    SelvoApp::SelvoModel model(services);
    model.setAutoAdvance(false);
    Bench::openAndSettle(model, card);
    for (std::size_t i = 0; i < model.shots().size(); ++i) {
        model.setSelection(model.shots()[i].id);
        const Rating rating = ratingOf(int(i));
        model.update([rating](Rating& changed) { changed = rating; }, false);
    }
    const auto picks = SelvoApp::shotsToCopy(model.shots(), model.ratings(), "picks");
    const auto rejects = SelvoApp::rejectShots(model.shots(), model.ratings());

    SelvoApp::PreviewFeed feed(model.sharedPreviews(), model.services().tasks);
    SelvoApp::BrowserView browser(model, feed);
    browser.resize(1240, 820);
    browser.show();
    auto& defaults = *model.services().defaults;
    defaults.set(SelvoApp::HandoffOptions::copyKey, true);
    defaults.set(SelvoApp::HandoffOptions::moveRejectsKey, true);
    defaults.set(SelvoApp::HandoffOptions::removeLocationKey, true);
    std::filesystem::create_directories(destination);
    model.setShowHandoff(true);
    auto* sheet = browser.handoffSheet()->dialog()->findChild<SelvoApp::HandoffView*>();
    sheet->chooseDestination();
    // The sheet is drawn and looked at before Hand Off is pressed.
    const auto shown = Clock::now();
    Bench::waitUntil([&] { return msSince(shown) > 500; });

    // The run, from the press of Hand Off until the report shows, and the folder opened again until it is listed.
    EventLoopWatch watch;
    const int generation = model.openGeneration();
    auto started = Clock::now();
    watch.start();
    sheet->handOffButton()->click();
    Bench::waitUntil([&] { return !model.handoff().working(); });
    const double runMs = msSince(started);
    const auto runBlocks = watch.lap();
    Bench::waitUntil([&] { return model.openGeneration() > generation && !model.loading(); });
    const double listedMs = msSince(started);
    const auto reopenBlocks = watch.lap();
    const bool reported = model.handoff().report().size() == 4 && !model.handoff().failure();

    started = Clock::now();
    sheet->putBackButton()->click();
    Bench::waitUntil([&] { return !model.loading(); });
    const double putBackMs = msSince(started);
    const auto putBackBlocks = watch.lap();
    watch.stop();
    const bool allBack = model.shots().size() == std::size_t(shots);

    // The same steps one by one on the card as it was, for their shares.
    removeHandedOff(card, destination);
    std::filesystem::create_directories(destination);
    auto step = Clock::now();
    Handoff::writeSidecars(model.shots(), model.ratings());
    const double sidecarsMs = msSince(step);
    step = Clock::now();
    Handoff::writeFlagsList(model.shots(), model.ratings(), card);
    const double flagsMs = msSince(step);
    step = Clock::now();
    const auto copied = Handoff::copy(picks, card, destination, true);
    const double copyMs = msSince(step);
    step = Clock::now();
    const auto moved = Handoff::moveRejects(rejects, card);
    const double moveMs = msSince(step);
    const double steps = sidecarsMs + flagsMs + copyMs + moveMs;
    Handoff::undo(moved.moves);

    std::printf("hand-off of %d RAW+JPEG shots (RAW %zu KiB, JPEG %lld KiB) in %s: %zu picks copied (%lld files), "
                "location removed from %lld, %zu rejects moved (%zu files)\n",
                shots, rawBytes / 1024, static_cast<long long>(jpeg.size() / 1024), work.c_str(), picks.size(), static_cast<long long>(copied.files),
                static_cast<long long>(copied.locationRemoved), rejects.size(), moved.moves.size());
    std::printf("  run from the sheet: %.0f ms until the report shows%s; GUI thread's longest block %.1f ms (busy "
                "%.1f ms of it; target: at most 16 ms)\n",
                runMs, reported ? "" : " (REPORT INCOMPLETE)", runBlocks.wall, runBlocks.busy);
    std::printf("  folder opened again: listed %.0f ms after the press; longest block %.1f ms (busy %.1f ms)\n",
                listedMs, reopenBlocks.wall, reopenBlocks.busy);
    std::printf("  put-back of the rejects, on the GUI thread, and the folder listed again: %.0f ms; longest block "
                "%.1f ms (busy %.1f ms)%s\n",
                putBackMs, putBackBlocks.wall, putBackBlocks.busy, allBack ? "" : " (NOT ALL BACK)");
    std::printf("  steps one by one: sidecars %.0f ms (%.0f %%), flags file %.0f ms (%.0f %%), verified copy %.0f ms "
                "(%.0f %%), moving rejects %.0f ms (%.0f %%)\n",
                sidecarsMs, 100 * sidecarsMs / steps, flagsMs, 100 * flagsMs / steps, copyMs, 100 * copyMs / steps,
                moveMs, 100 * moveMs / steps);
    std::filesystem::remove_all(card);
    std::filesystem::remove_all(destination);
    return reported && allBack ? 0 : 1;
}
