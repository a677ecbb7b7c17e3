/*
 * Makes the photo files that tests open: JPEGs are drawn with Qt, while tags, camera files and
 * sidecars come from running exiftool. Paths are relative to the temporary folder, and the methods
 * that run exiftool return false when it exits with an error.
 */
#include "ModelSupport/PhotoFolder.h"

#include "support/Program.h"

#include <QImage>
#include <QRandomGenerator>

namespace ModelSupport {

std::filesystem::path PhotoFolder::jpeg(std::string_view relative, Look look) const {
    const auto file = folder / relative;
    std::filesystem::create_directories(file.parent_path());
    QImage image;
    if (look == Look::flat) {
        image = QImage(8, 6, QImage::Format_RGB32);
        image.fill(Qt::gray);
    } else {
        image = QImage(64, 48, QImage::Format_RGB32);
        auto* random = QRandomGenerator::global();
        for (int y = 0; y < image.height(); ++y) {
            // Keeps 24 random bits for the colour and sets the top byte to make the pixel opaque:
            // 0x12345678 becomes 0xFF345678.
            for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, QRgb(0xFF000000 | (random->generate() & 0xFFFFFF)));
        }
    }
    image.save(QString::fromStdString(file.string()), "JPG", 95);
    return file;
}

bool PhotoFolder::tag(std::string_view relative, const std::vector<std::string>& assignments) const {
    // Without -overwrite_original, exiftool would leave a backup copy of the photo beside it, one
    // more file in the folder.
    std::vector<std::string> arguments{"exiftool", "-q", "-overwrite_original"};
    arguments.insert(arguments.end(), assignments.begin(), assignments.end());
    arguments.push_back((folder / relative).string());
    return TestSupport::runProgram(arguments).exitCode == 0;
}

std::filesystem::path PhotoFolder::raw(std::string_view relative) const {
    return folder.write(relative, "not really a RAW file");
}

bool PhotoFolder::cameraRaw(std::string_view relative, const std::vector<std::string>& assignments) const {
    const auto file = folder / relative;
    std::filesystem::create_directories(file.parent_path());
    // exiftool makes new files only of its own kinds: a TIFF-structured ".exif" file, renamed after.
    auto made = file;
    // "IMG_1.NEF" is first written as "IMG_1.exif" in the same folder, so the rename stays within
    // one file system and leaves just the NEF.
    made.replace_extension(".exif");
    std::vector<std::string> arguments{"exiftool", "-q", "-o", made.string()};
    arguments.insert(arguments.end(), assignments.begin(), assignments.end());
    if (TestSupport::runProgram(arguments).exitCode != 0) return false;
    std::error_code error;
    std::filesystem::rename(made, file, error);
    return !error;
}

bool PhotoFolder::sidecar(std::string_view relative, const std::vector<std::string>& assignments) const {
    const auto file = folder / relative;
    std::filesystem::create_directories(file.parent_path());
    // No source file is named, so exiftool builds the sidecar from the assignments alone.
    std::vector<std::string> arguments{"exiftool", "-q", "-o", file.string()};
    arguments.insert(arguments.end(), assignments.begin(), assignments.end());
    return TestSupport::runProgram(arguments).exitCode == 0;
}

} // namespace ModelSupport
