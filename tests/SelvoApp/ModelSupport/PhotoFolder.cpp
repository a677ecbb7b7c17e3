#include "ModelSupport/PhotoFolder.h"

#include "support/Program.h"

#include <QImage>

namespace ModelSupport {

std::filesystem::path PhotoFolder::jpeg(std::string_view relative) const {
    const auto file = folder / relative;
    std::filesystem::create_directories(file.parent_path());
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    image.save(QString::fromStdString(file.string()), "JPG");
    return file;
}

std::filesystem::path PhotoFolder::raw(std::string_view relative) const {
    return folder.write(relative, "not really a RAW file");
}

bool PhotoFolder::sidecar(std::string_view relative, const std::vector<std::string>& assignments) const {
    const auto file = folder / relative;
    std::filesystem::create_directories(file.parent_path());
    std::vector<std::string> arguments{"exiftool", "-q", "-o", file.string()};
    arguments.insert(arguments.end(), assignments.begin(), assignments.end());
    return TestSupport::runProgram(arguments).exitCode == 0;
}

} // namespace ModelSupport
