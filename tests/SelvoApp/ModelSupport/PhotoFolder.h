#pragma once

#include "support/TempDir.h"

#include <filesystem>
#include <string>
#include <vector>

namespace ModelSupport {

// A folder of small generated photos in a temporary directory.
class PhotoFolder {
public:
    const std::filesystem::path& path() const { return folder.path(); }
    std::filesystem::path operator/(std::string_view relative) const { return folder / relative; }

    std::filesystem::path write(std::string_view relative, std::string_view contents) const {
        return folder.write(relative, contents);
    }
    // A small JPEG (folders made as needed): 8 × 6 of one grey, or 64 × 48 of random noise, which the checks
    // find sharp.
    enum class Look { flat, noise };
    std::filesystem::path jpeg(std::string_view relative, Look look = Look::flat) const;
    // Writes EXIF tags into a photo with exiftool ("-DateTimeOriginal=2024:05:01 10:00:00"); false when it failed.
    bool tag(std::string_view relative, const std::vector<std::string>& assignments) const;
    // A file standing in for a RAW file (the scan goes by the extension).
    std::filesystem::path raw(std::string_view relative) const;
    // A RAW-like file as exiftool makes it: a small TIFF structure holding the given camera tags
    // ("-Make=Nikon"), under the RAW name given ("IMG_1.NEF"); false when exiftool failed.
    bool cameraRaw(std::string_view relative, const std::vector<std::string>& assignments) const;
    // An XMP sidecar written by exiftool with the given tag assignments ("-XMP-xmp:Rating=3"); false when
    // exiftool failed.
    bool sidecar(std::string_view relative, const std::vector<std::string>& assignments) const;

private:
    TestSupport::TempDir folder;
};

} // namespace ModelSupport
