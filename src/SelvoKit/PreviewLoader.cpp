#include "SelvoKit/PreviewLoader.h"

#include "ByteKit/FileSource.h"
#include "SelvoKit/EmbeddedPreview.h"
#include "SelvoKit/ImageFile.h"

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

// A picture stored inside a file (a RAW file's preview) that serves the bound, and the orientation the
// file's metadata records for it: the picture's own Orientation tag is not applied on top.
std::optional<ShotPreview> embeddedPreview(const std::filesystem::path& file, int maxPixels) {
    try {
        const ByteKit::FileSource source(file.string());
        auto image = shared(EmbeddedPreview::decode(source, maxPixels));
        if (!image) return std::nullopt;
        return ShotPreview{std::move(image), ImageFile::orientation(source)};
    } catch (const std::exception&) { // unreadable file, or memory that cannot be had
        return std::nullopt;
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
    if (auto embedded = embeddedPreview(*raw, fullSize)) return ShotPreview{upright(embedded->image, embedded->orientation), 1};
    return std::nullopt;
}

SharedImage PreviewLoader::upright(const SharedImage& image, int orientation) {
    if (!image || orientation < 2 || orientation > 8) return image;
    try {
        auto turned = ImageFile::uprightWithinBudget(*image, orientation);
        return turned ? std::make_shared<const Image>(std::move(*turned)) : image;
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
    if (auto embedded = embeddedPreview(source, maxPixels)) return embedded;
    if (auto image = thumbnail(source, maxPixels)) return ShotPreview{std::move(image), 1};
    return std::nullopt;
}

} // namespace SelvoKit
