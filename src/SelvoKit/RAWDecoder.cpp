#include "SelvoKit/RAWDecoder.h"

#include "SelvoKit/AreaResize.h"
#include "SelvoKit/DecodeBudget.h"
#include "SelvoKit/PixelLimit.h"
#include "SelvoKit/RawDataStream.h"

#include <libraw.h>

#include <algorithm>
#include <memory>
#include <thread>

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

std::size_t pixels(std::size_t width, std::size_t height) { return width * height; }

// What a development holds at its peak, from the sizes the opened file reports: LibRaw's copy of the sensor data,
// its working picture of four 16-bit channels (and a second one where it turns a Fuji SuperCCD frame or stretches
// non-square pixels), its demosaicing tiles, and its 8-bit development; then the development beside our RGBA
// copy and the scaled result, once LibRaw has let go of the rest.
std::size_t developmentBytes(LibRaw& processor, int maxPixels) {
    const libraw_image_sizes_t& sizes = processor.imgdata.sizes;
    const unsigned filters = processor.imgdata.idata.filters;
    const bool mosaic = filters != 0 || processor.imgdata.idata.colors == 1;
    // Floating-point data is read whole, then converted to 16 bits beside itself.
    const std::size_t sampleBytes = (mosaic ? 2 : 8) * (processor.is_floating_point() ? 3 : 1);
    const std::size_t sensor =
        pixels(std::max<std::size_t>(sizes.raw_width, std::size_t{sizes.width} + sizes.left_margin),
               std::max<std::size_t>(sizes.raw_height, std::size_t{sizes.height} + sizes.top_margin) + 8) *
        sampleBytes;

    const int shrink = processor.imgdata.params.half_size && filters != 0 ? 1 : 0;
    const std::size_t working = pixels((sizes.width + shrink) >> shrink, (sizes.height + shrink) >> shrink);
    int width = 0, height = 0, colors = 0, bits = 0;
    processor.get_mem_image_format(&width, &height, &colors, &bits);
    width = (width + shrink) >> shrink;
    height = (height + shrink) >> shrink;
    const std::size_t developed = pixels(width, height);
    const std::size_t reshaped = developed != working ? developed : 0;
    // Bayer tiles are demosaiced on every core at once, X-Trans tiles one at a time.
    constexpr std::size_t tile = 512 * 512;
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t demosaicing = shrink || filters == 0 ? 0 : std::max<std::size_t>(cores * 26, 94) * tile;
    const PixelSize result = fittedSize(width, height, maxPixels);

    constexpr std::size_t tables = 1 << 20; // the histogram and LibRaw's smaller buffers
    const std::size_t whileDeveloping = sensor + (working + reshaped) * 8 + demosaicing + developed * 3 + tables;
    const std::size_t whileCopying = developed * 3 + rgbaBytes(width, height) + rgbaBytes(result.width, result.height);
    return std::max(whileDeveloping, whileCopying);
}

} // namespace

std::optional<Image> decodeRAW(const ByteKit::ByteSource& source, int maxPixels) {
    LibRaw& processor = processorOfThisThread();
    std::optional<DecodeBudget::Reservation> room; // given back only after the processor has let go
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
    // A development larger than the whole budget waits for all of it and runs alone, so that the largest
    // sensors still develop at full size.
    DecodeBudget& budget = DecodeBudget::shared();
    room = budget.reserve(std::min(developmentBytes(processor, maxPixels), budget.limit()));
    if (!room) return std::nullopt;
    if (processor.unpack() != LIBRAW_SUCCESS || stream.failed() || processor.dcraw_process() != LIBRAW_SUCCESS)
        return std::nullopt;

    int error = 0;
    const std::unique_ptr<libraw_processed_image_t, void (*)(libraw_processed_image_t*)> developed(
        processor.dcraw_make_mem_image(&error), LibRaw::dcraw_clear_mem);
    if (!developed || error != LIBRAW_SUCCESS || developed->type != LIBRAW_IMAGE_BITMAP || developed->colors != 3 ||
        developed->bits != 8 || !withinPixelLimit(developed->width, developed->height))
        return std::nullopt;
    processor.recycle(); // the sensor data and the working picture are no longer needed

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
