#include "SelvoKit/PreviewLoader.h"

#include "ByteKit/FileSource.h"
#include "SelvoKit/EmbeddedPreview.h"
#include "SelvoKit/ImageFile.h"
#include "SelvoKit/Orientation.h"

#include <exception>
#include <limits>
#include <memory>
#include <utility>

namespace SelvoKit {
namespace {

constexpr int fullSize = std::numeric_limits<int>::max();

SharedImage shared(std::optional<Image> image) {
    if (!image) return nullptr;
    return std::make_shared<const Image>(std::move(*image));
}

// The EXIF orientation that pictures taken from the shot's RAW file still need.
int orientationOf(const Shot& shot) {
    return shot.orientation >= 1 && shot.orientation <= 8 ? static_cast<int>(shot.orientation) : 1;
}

// The picture stored inside a RAW file that serves the bound, still to be turned by the RAW's orientation.
SharedImage embeddedPicture(const std::filesystem::path& file, int maxPixels) {
    try {
        const ByteKit::FileSource source(file.string());
        return shared(EmbeddedPreview::decode(source, maxPixels));
    } catch (const std::exception&) { // unreadable file, or memory that cannot be had
        return nullptr;
    }
}

} // namespace

PreviewLoader::PreviewLoader(std::size_t costLimit) : cache(costLimit) {}

std::optional<ShotPreview> PreviewLoader::preview(const Shot& shot, int maxPixels) {
    const std::string cacheKey = key(shot, maxPixels);
    if (auto hit = cache.find(cacheKey)) return hit;
    auto made = make(shot, maxPixels);
    if (made) cache.store(cacheKey, *made, made->image->byteSize());
    return made;
}

std::optional<ShotPreview> PreviewLoader::cached(const Shot& shot, int maxPixels) const {
    return cache.find(key(shot, maxPixels));
}

std::optional<ShotPreview> PreviewLoader::fullResolution(const Shot& shot) {
    const auto raw = shot.raw();
    if (!raw) {
        if (auto image = thumbnail(shot.displayFile(), fullSize)) return ShotPreview{std::move(image), 1};
        return std::nullopt;
    }
    // A RAW file the decoder cannot develop still shows: its rendered twin, else its largest embedded picture.
    if (auto image = thumbnail(*raw, fullSize)) return ShotPreview{std::move(image), 1};
    if (const auto rendered = shot.rendered()) {
        if (auto image = thumbnail(*rendered, fullSize)) return ShotPreview{std::move(image), 1};
    }
    if (auto image = embeddedPicture(*raw, fullSize)) return ShotPreview{upright(image, orientationOf(shot)), 1};
    return std::nullopt;
}

SharedImage PreviewLoader::upright(const SharedImage& image, int orientation) {
    if (!image || orientation < 2 || orientation > 8) return image;
    try {
        return std::make_shared<const Image>(uprightCopy(*image, orientation));
    } catch (const std::exception&) { // no memory for the copy
        return image;
    }
}

SharedImage PreviewLoader::thumbnail(const std::filesystem::path& file, int maxPixels) {
    try {
        return shared(ImageFile::decode(file, maxPixels));
    } catch (const std::exception&) { // no memory to share it
        return nullptr;
    }
}

std::string PreviewLoader::key(const Shot& shot, int maxPixels) {
    return shot.displayFile().string() + "|" + std::to_string(maxPixels);
}

std::optional<ShotPreview> PreviewLoader::make(const Shot& shot, int maxPixels) {
    if (const auto rendered = shot.rendered()) {
        if (auto image = thumbnail(*rendered, maxPixels)) return ShotPreview{std::move(image), 1};
    }
    if (shot.files.empty()) return std::nullopt;
    const auto source = shot.raw() ? *shot.raw() : shot.files.front();
    if (auto image = embeddedPicture(source, maxPixels)) return ShotPreview{std::move(image), orientationOf(shot)};
    if (auto image = thumbnail(source, maxPixels)) return ShotPreview{std::move(image), 1};
    return std::nullopt;
}

} // namespace SelvoKit
