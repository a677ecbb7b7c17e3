#include "SelvoKit/PNGDecoder.h"

#include "SelvoKit/AreaResize.h"
#include "SelvoKit/PixelLimit.h"

#include <png.h>

namespace SelvoKit {
namespace {

// libpng's simplified reader, freed on every way out (freeing twice is harmless).
struct PNGReader {
    png_image png{};
    PNGReader() { png.version = PNG_IMAGE_VERSION; }
    ~PNGReader() { png_image_free(&png); }
};

} // namespace

std::optional<Image> decodePNG(std::span<const std::uint8_t> bytes, int maxPixels) {
    PNGReader reader;
    png_image& png = reader.png;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) return std::nullopt;
    if (!withinPixelLimit(png.width, png.height)) return std::nullopt;
    png.format = PNG_FORMAT_RGBA;
    Image decoded(static_cast<int>(png.width), static_cast<int>(png.height));
    const auto stride = static_cast<png_int_32>(decoded.bytesPerRow());
    if (!png_image_finish_read(&png, nullptr, decoded.pixels(), stride, nullptr)) return std::nullopt;
    decoded.premultiply();
    return areaResized(std::move(decoded), maxPixels);
}

} // namespace SelvoKit
