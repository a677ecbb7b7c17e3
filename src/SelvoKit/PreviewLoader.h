#pragma once

#include "SelvoKit/Image.h"
#include "SelvoKit/PreviewCache.h"
#include "SelvoKit/Shot.h"
#include "SelvoKit/ShotPreview.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace SelvoKit {

// Turns shots into decoded pictures whose long side is at most a requested number of pixels, and keeps
// them in a cache bounded by bitmap bytes. Safe to call from any thread at once; the decoding calls block
// while they work, so call them off the GUI thread. `cached` never decodes.
class PreviewLoader {
public:
    explicit PreviewLoader(std::size_t costLimit);
    PreviewLoader(const PreviewLoader&) = delete;
    PreviewLoader& operator=(const PreviewLoader&) = delete;

    // The cached preview, else a new one (stored before it is returned); absent when none can be made.
    std::optional<ShotPreview> preview(const Shot& shot, int maxPixels);
    // A cache lookup only.
    std::optional<ShotPreview> cached(const Shot& shot, int maxPixels) const;

    // The whole picture at its full pixel size, upright; not cached.
    static std::optional<ShotPreview> fullResolution(const Shot& shot);
    // `image` turned upright for an EXIF orientation; the very same image for orientations outside 2 to 8.
    static SharedImage upright(const SharedImage& image, int orientation);
    // One file decoded with its long side at most `maxPixels` and its own orientation applied; null when the
    // file cannot be decoded.
    static SharedImage thumbnail(const std::filesystem::path& file, int maxPixels);

private:
    static std::string key(const Shot& shot, int maxPixels);
    static std::optional<ShotPreview> make(const Shot& shot, int maxPixels);

    PreviewCache cache;
};

} // namespace SelvoKit
