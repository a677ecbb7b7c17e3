#include "SelvoKit/RAWDecoder.h"

#include "SelvoKit/AreaResize.h"
#include "SelvoKit/PixelLimit.h"
#include "SelvoKit/RawDataStream.h"

#include <libraw.h>

#include <algorithm>
#include <memory>

namespace SelvoKit {
namespace {

LibRaw& processorOfThisThread() {
    thread_local const auto processor =
        std::make_unique<LibRaw>(LIBRAW_OPIONS_NO_MEMERR_CALLBACK | LIBRAW_OPIONS_NO_DATAERR_CALLBACK);
    return *processor;
}

// Leaves the processor empty for its next file, however decoding ended.
struct Recycler {
    LibRaw& processor;
    ~Recycler() { processor.recycle(); }
};

} // namespace

std::optional<Image> decodeRAW(const ByteKit::ByteSource& source, int maxPixels) {
    LibRaw& processor = processorOfThisThread();
    const Recycler recycler{processor};
    RawDataStream stream(source);
    if (processor.open_datastream(&stream) != LIBRAW_SUCCESS || stream.failed()) return std::nullopt;
    const libraw_image_sizes_t& sizes = processor.imgdata.sizes;
    if (!withinPixelLimit(sizes.raw_width, sizes.raw_height) || !withinPixelLimit(sizes.width, sizes.height))
        return std::nullopt;

    libraw_output_params_t& params = processor.imgdata.params;
    params.use_camera_wb = 1;
    params.output_color = 1; // sRGB
    params.output_bps = 8;
    params.half_size = std::max<int>(sizes.width, sizes.height) / 2 >= maxPixels ? 1 : 0;
    if (processor.unpack() != LIBRAW_SUCCESS || stream.failed() || processor.dcraw_process() != LIBRAW_SUCCESS)
        return std::nullopt;

    int error = 0;
    const std::unique_ptr<libraw_processed_image_t, void (*)(libraw_processed_image_t*)> developed(
        processor.dcraw_make_mem_image(&error), LibRaw::dcraw_clear_mem);
    if (!developed || error != LIBRAW_SUCCESS || developed->type != LIBRAW_IMAGE_BITMAP || developed->colors != 3 ||
        developed->bits != 8 || !withinPixelLimit(developed->width, developed->height))
        return std::nullopt;

    Image decoded(developed->width, developed->height);
    const std::uint8_t* rgb = developed->data;
    std::uint8_t* rgba = decoded.pixels();
    for (std::size_t i = 0, count = static_cast<std::size_t>(decoded.width()) * decoded.height(); i < count; ++i) {
        rgba[i * 4 + 0] = rgb[i * 3 + 0];
        rgba[i * 4 + 1] = rgb[i * 3 + 1];
        rgba[i * 4 + 2] = rgb[i * 3 + 2];
        rgba[i * 4 + 3] = 255;
    }
    return areaResized(std::move(decoded), maxPixels);
}

} // namespace SelvoKit
