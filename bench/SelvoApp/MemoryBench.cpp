// Peak memory of opening a folder of hostile pictures among ordinary photos: 1,000 24-megapixel JPEGs, a 730 KB
// PNG, twelve TIFFs of a few kilobytes and a 50 KB progressive JPEG each claiming about 15,000² pixels. The
// model opens the folder and runs its checks pass while the grid's feed asks for every shot's 400-pixel
// picture. Target: peak resident memory under 1.5 GB. The previews the cache keeps count in it (up to the
// cache's limit), so the figure beyond them is printed too.
// Run from a Release build: build/release/bench/SelvoApp/MemoryBench [photos]
#include "BenchFolder.h"

#include "HostilePictures.h"
#include "SelvoApp/SelvoModel.h"
#include "SelvoApp/Views/PreviewFeed.h"

#include "support/TempDir.h"

#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr double targetGB = 1.5;

void write(const std::filesystem::path& file, const ByteKit::Bytes& bytes) {
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The hostile pictures in `folder`; returns how many.
int writeHostile(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    write(folder / "BLACK.PNG", HostilePictures::blackPNG(15'800, 15'800));
    const auto tiff = HostilePictures::sharedStripTIFF(15'800, 15'800, 128);
    for (int i = 0; i < 12; ++i) write(folder / ("CLAIM_" + std::to_string(i) + ".TIF"), tiff);
    write(folder / "PROGRESSIVE.JPG", HostilePictures::progressiveJPEGClaiming(15'000, 15'000));
    return 14;
}

double peakResidentGB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) * 1024 / 1e9; // given in KiB
    }
    return -1;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const int photos = argc > 1 ? std::atoi(argv[1]) : 1000;
    TestSupport::TempDir work;
    const auto shoot = work / "Shoot";
    std::printf("writing %d 24-megapixel JPEGs and the hostile pictures…\n", photos);
    Bench::writePhotos(shoot, photos);
    const int hostile = writeHostile(shoot / "Hostile");

    SelvoApp::SelvoModel model(Bench::services(work / "Catalogs"));
    SelvoApp::PreviewFeed feed(model.sharedPreviews(), model.services().tasks);
    int shown = 0;
    QObject::connect(&feed, &SelvoApp::PreviewFeed::ready, [&] { ++shown; });

    const auto start = std::chrono::steady_clock::now();
    model.open(shoot);
    Bench::waitUntil([&] { return !model.shots().empty(); });
    const SelvoApp::Shots shots = model.shots();
    std::vector<SelvoApp::Ticket> tickets;
    for (const auto& shot : shots) tickets.push_back(feed.request(shot, SelvoApp::PreviewFeed::thumbnailPixels));

    Bench::waitUntil([&] { return !model.loading() && !model.checking() && shown >= int(shots.size()); });
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    double cachedGB = 0;
    for (const auto& shot : shots) {
        for (const int pixels : {400, 1024, 2048}) {
            if (const auto preview = model.previews().cached(shot, pixels)) cachedGB += preview->image->byteSize() / 1e9;
        }
    }
    const double peak = peakResidentGB();
    std::printf("%zu shots (%d hostile) opened, checked and shown at 400 pixels in %.0f s: "
                "peak resident memory %.2f GB (target: under %.1f GB); previews in the cache at the end %.2f GB "
                "(its limit %.1f GB), the peak beyond them %.2f GB\n",
                shots.size(), hostile, seconds, peak, targetGB, cachedGB,
                SelvoApp::SelvoModel::previewCostLimit / 1e9, peak - cachedGB);
    return peak < targetGB ? 0 : 1;
}
