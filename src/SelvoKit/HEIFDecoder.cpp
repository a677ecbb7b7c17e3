#include "SelvoKit/HEIFDecoder.h"

#include "SelvoKit/AreaResize.h"
#include "SelvoKit/HEIFInput.h"
#include "SelvoKit/PixelLimit.h"

#include <cstring>
#include <memory>

namespace SelvoKit {

std::optional<Image> decodeHEIF(const ByteKit::ByteSource& source, int maxPixels) {
    const HEIFInput input(source);
    const auto handle = input.primaryImage();
    if (!handle ||
        !withinPixelLimit(heif_image_handle_get_ispe_width(handle.get()), heif_image_handle_get_ispe_height(handle.get())))
        return std::nullopt;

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
    if (!plane || !withinPixelLimit(width, height) || stride < width * 4) return std::nullopt;

    Image decoded(width, height);
    for (int y = 0; y < height; ++y) {
        std::memcpy(decoded.row(y), plane + static_cast<std::size_t>(stride) * y, decoded.bytesPerRow());
    }
    if (!heif_image_handle_is_premultiplied_alpha(handle.get())) decoded.premultiply();
    return areaResized(std::move(decoded), maxPixels);
}

} // namespace SelvoKit
