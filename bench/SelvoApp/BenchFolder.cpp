/*
 * Prepares folders of test pictures and drives the model over them for the application benchmarks.
 * The writers encode few pictures and reuse them, so that large folders are quick to make. The
 * waiting helpers turn the event loop in the calling thread until a condition holds, and the
 * services keep a benchmark's settings and catalogs apart from the user's.
 */
#include "BenchFolder.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QRandomGenerator>

#include <algorithm>
#include <fstream>

namespace Bench {

std::vector<std::string> writeShoot(const std::filesystem::path& folder, int pairs) {
    QImage image(160, 120, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    const std::string raw(4096, 'r');
    std::vector<std::string> ids;
    for (int i = 0; i < pairs; ++i) {
        // The id has no extension, and both files of a pair share it: i = 500 gives
        // DCIM/101CANON/IMG_1500.
        ids.push_back("DCIM/" + std::to_string(100 + i / 500) + "CANON/IMG_" + std::to_string(1000 + i));
        const auto base = folder / ids.back();
        std::filesystem::create_directories(base.parent_path());
        std::ofstream(base.string() + ".CR3", std::ios::binary) << raw;
        std::ofstream(base.string() + ".JPG", std::ios::binary).write(jpeg.constData(), jpeg.size());
    }
    return ids;
}

void writePhotos(const std::filesystem::path& folder, int count) {
    std::filesystem::create_directories(folder);
    const auto name = [&](int i) { return folder / ("IMG_" + std::to_string(1000 + i) + ".JPG"); };
    constexpr int kinds = 4;
    // A count below four writes just that many pictures, and the link loop below then does
    // nothing.
    for (int kind = 0; kind < std::min(kinds, count); ++kind) {
        QImage image(6000, 4000, QImage::Format_RGB32);
        QRandomGenerator noise(std::uint32_t(kind + 1));
        for (int y = 0; y < image.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                // From -12 to 11, and the same for all three channels, so the grain changes
                // brightness more than colour.
                const int grain = int(noise.bounded(24)) - 12;
                row[x] = qRgb(std::clamp((x * 255 / 6000 + kind * 60) % 256 + grain, 0, 255),
                              std::clamp(y * 255 / 4000 + grain, 0, 255),
                              std::clamp(((x + y) / 40 + kind * 30) % 256 + grain, 0, 255));
            }
        }
        image.save(QString::fromStdString(name(kind).string()), "JPEG", 90);
    }
    // Picture 4 links to 0, 5 to 1 and so on. Creating a link throws if the name exists, so the
    // folder must not hold these names from an earlier call.
    for (int i = kinds; i < count; ++i) std::filesystem::create_hard_link(name(i % kinds), name(i));
}

// There is no time limit: a condition that never comes true keeps the caller here.
void waitUntil(const std::function<bool()>& done) {
    while (!done()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

void openAndSettle(SelvoApp::SelvoModel& model, const std::filesystem::path& folder) {
    model.open(folder);
    waitUntil([&] { return !model.loading() && !model.checking(); });
}

SelvoApp::SelvoServices services(const std::filesystem::path& catalogs) {
    auto standard = SelvoApp::SelvoServices::standard({});
    standard.defaults = std::make_shared<SelvoApp::UserDefaults>();
    standard.catalogDirectory = catalogs;
    standard.mountWatcher = nullptr;
    return standard;
}

} // namespace Bench
