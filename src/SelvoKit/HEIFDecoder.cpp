#include "SelvoKit/HEIFDecoder.h"

#include "SelvoKit/AreaResize.h"
#include "SelvoKit/DecodeBudget.h"
#include "SelvoKit/HEIFInput.h"
#include "SelvoKit/PixelLimit.h"

#include <cstring>
#include <memory>
#include <vector>

namespace SelvoKit {
namespace {

// What libheif holds while it decodes a picture of the given size, as measured: about 11 bytes a pixel for
// 8-bit pictures (the decoder's planes, libheif's copy of them and the RGBA they are converted to); deeper
// samples pass through 16 bits; alpha adds a plane.
std::size_t decodingBytes(const heif_image_handle* handle, int width, int height) {
    std::size_t perPixel = heif_image_handle_get_luma_bits_per_pixel(handle) > 8 ? 20 : 12;
    if (heif_image_handle_has_alpha_channel(handle)) perPixel += 2;
    return static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * perPixel;
}

} // namespace

std::optional<Image> decodeHEIF(const ByteKit::ByteSource& source, int maxPixels) {
    if (maxPixels < 1) return std::nullopt;
    const HEIFInput input(source);
    const auto handle = input.primaryImage();
    if (!handle) return std::nullopt;
    // The stored size: a rotation swaps the sides of what comes out, a crop makes it smaller.
    const int storedWidth = heif_image_handle_get_ispe_width(handle.get());
    const int storedHeight = heif_image_handle_get_ispe_height(handle.get());
    if (!withinPixelLimit(storedWidth, storedHeight)) return std::nullopt;
    const PixelSize bound = fittedSize(storedWidth, storedHeight, maxPixels);
    const auto room = DecodeBudget::shared().reserve(decodingBytes(handle.get(), storedWidth, storedHeight) +
                                                     rgbaBytes(bound.width, bound.height));
    if (!room) return std::nullopt;

    const std::unique_ptr<heif_decoding_options, void (*)(heif_decoding_options*)> options(
        heif_decoding_options_alloc(), heif_decoding_options_free);
    if (!options) return std::nullopt;
    options->convert_hdr_to_8bit = 1;
    heif_image* decodedImage = nullptr;
    const heif_error error = heif_decode_image(handle.get(), &decodedImage, heif_colorspace_RGB,
                                               heif_chroma_interleaved_RGBA, options.get());
    const std::unique_ptr<heif_image, void (*)(const heif_image*)> picture(decodedImage, heif_image_release);
    if (error.code != heif_error_Ok || !picture || input.failedReading()) return std::nullopt;

    const int width = heif_image_get_width(picture.get(), heif_channel_interleaved);
    const int height = heif_image_get_height(picture.get(), heif_channel_interleaved);
    int stride = 0;
    const std::uint8_t* plane = heif_image_get_plane_readonly(picture.get(), heif_channel_interleaved, &stride);
    if (!plane || width < 1 || height < 1 || std::int64_t{width} * height > std::int64_t{storedWidth} * storedHeight ||
        stride < width * 4)
        return std::nullopt;

    const bool premultiplied = heif_image_handle_is_premultiplied_alpha(handle.get());
    AreaResizer resizer(width, height, maxPixels);
    std::vector<std::uint8_t> row(rgbaBytes(width, 1));
    for (int y = 0; y < height; ++y) {
        std::memcpy(row.data(), plane + static_cast<std::size_t>(stride) * y, row.size());
        if (!premultiplied) premultiply(row.data(), static_cast<std::size_t>(width));
        resizer.addRow(row.data());
    }
    return std::move(resizer).finish();
}

} // namespace SelvoKit
