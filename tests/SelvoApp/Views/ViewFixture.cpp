/*
 * Builds the shots, picture files and model that view tests start from. Shots get their paths
 * first; real pictures are then written to those paths before the model receives the list, so a
 * view that decodes at once finds its file. Shot numbers start at 1, and the colours follow the
 * same numbers.
 */
#include "ViewFixture.h"

#include <QImageWriter>

#include <cstdlib>

namespace ViewFixture {

SelvoApp::Shots shots(int count, const std::filesystem::path& folder) {
    SelvoApp::Shots result;
    for (int i = 1; i <= count; ++i) {
        const std::string id = "s" + std::to_string(i);
        result.emplace_back(id, std::vector<std::filesystem::path>{folder / (id + ".jpg")});
    }
    return result;
}

std::filesystem::path writeJPEG(const std::filesystem::path& file, QSize size, const QColor& colour) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    std::filesystem::create_directories(file.parent_path());
    // JPEG is lossy even at quality 95, so pixels read back can be slightly off `colour`.
    image.save(QString::fromStdString(file.string()), "JPEG", 95);
    return file;
}

Model::Model(const std::vector<std::string>& arguments)
    : fakes(catalogs.path(), arguments), model(fakes.services) {}

QColor realShotColour(int n) {
    static const QColor colours[] = {QColor(200, 40, 40), QColor(40, 160, 60), QColor(40, 80, 200), QColor(220, 200, 40)};
    // Shot 5 gives (5 - 1) % 4 = 0, red again. n must be at least 1, since 0 would index -1.
    return colours[(n - 1) % 4];
}

void Model::useRealShots(int count, QSize size) {
    SelvoApp::Shots list = shots(count, photos.path());
    for (int i = 0; i < count; ++i) {
        writeJPEG(list[size_t(i)].files.front(), size, realShotColour(i + 1));
        list[size_t(i)].width = size.width();
        list[size_t(i)].height = size.height();
    }
    model.setShots(list);
}

int distance(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

} // namespace ViewFixture
