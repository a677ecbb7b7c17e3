#include "SelvoKit/PreviewLoader.h"

#include "SelvoKit/ImageFile.h"
#include "SelvoKit/Orientation.h"

#include <exception>
#include <memory>
#include <utility>

namespace SelvoKit {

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
    const auto file = shot.raw() ? *shot.raw() : shot.displayFile();
    if (auto image = thumbnail(file, std::numeric_limits<int>::max())) return ShotPreview{std::move(image), 1};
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
    auto decoded = ImageFile::decode(file, maxPixels);
    if (!decoded) return nullptr;
    try {
        return std::make_shared<const Image>(std::move(*decoded));
    } catch (const std::exception&) {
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
    if (auto image = thumbnail(source, maxPixels)) return ShotPreview{std::move(image), 1};
    return std::nullopt;
}

} // namespace SelvoKit
