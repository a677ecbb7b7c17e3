/*
 * Tells whether bytes open as an image by decoding them with the library for their format and
 * discarding the pixels. JPEG and PNG signatures lead to one decoder whose answer is final; other
 * data is tried as HEIF when it has an ISO media header, then as camera raw, then as TIFF. For
 * PNG, HEIF, raw and TIFF, the dimensions are checked after opening and before the pixel decode.
 * TIFF data is read through callbacks that share a MemoryFile holding the read position.
 */
#include "MediaKit/ImageOpenCheck.h"

#include "MediaKit/JPEGDecodeCheck.h"

#include <libheif/heif.h>
#include <libraw/libraw.h>
#include <png.h>
#include <tiffio.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace MediaKit {
namespace {

using Data = std::span<const std::uint8_t>;

// The length test comes first, so data too short for the signature gives false without being
// compared.
bool startsWith(Data data, std::size_t at, std::initializer_list<std::uint8_t> signature) {
    return data.size() >= at + signature.size() && std::equal(signature.begin(), signature.end(), data.begin() + at);
}

// Formats decoded at full size hold at most this many pixels in memory at once.
constexpr std::uint64_t maxFullSizePixels = std::uint64_t{1} << 28;

// Width is tested alone before the multiplication, so that with 32-bit dimensions the product
// stays below 2^61 and cannot wrap. An image of 16384 by 16384 is exactly at the cap.
bool withinCap(std::uint64_t width, std::uint64_t height) {
    return width > 0 && height > 0 && width <= maxFullSizePixels && width * height <= maxFullSizePixels;
}

bool pngDecodes(Data data) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data.data(), data.size())) return false;
    // Grey output takes one byte per pixel, the smallest buffer for a full decode: 256 MiB at the
    // cap.
    image.format = PNG_FORMAT_GRAY;
    if (!withinCap(image.width, image.height)) {
        // A successful begin leaves read state allocated, which must be freed when finish_read is
        // not reached.
        png_image_free(&image);
        return false;
    }
    std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
    const bool decoded = png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return decoded;
}

bool heifDecodes(Data data) {
    // Declared before the image handle, so it is destroyed after it. The context reads the
    // caller's bytes in place, and they must stay valid until then.
    const std::unique_ptr<heif_context, void (*)(heif_context*)> context(heif_context_alloc(), heif_context_free);
    if (!context ||
        heif_context_read_from_memory_without_copy(context.get(), data.data(), data.size(), nullptr).code !=
            heif_error_Ok)
        return false;
    heif_image_handle* primary = nullptr;
    if (heif_context_get_primary_image_handle(context.get(), &primary).code != heif_error_Ok) return false;
    const std::unique_ptr<heif_image_handle, void (*)(const heif_image_handle*)> handle(primary,
                                                                                        heif_image_handle_release);
    if (!withinCap(std::uint64_t(heif_image_handle_get_width(primary)), std::uint64_t(heif_image_handle_get_height(primary))))
        return false;
    heif_image* image = nullptr;
    const bool decoded =
        heif_decode_image(primary, &image, heif_colorspace_undefined, heif_chroma_undefined, nullptr).code ==
        heif_error_Ok;
    heif_image_release(image);
    return decoded;
}

bool rawDecodes(Data data) {
    const auto processor = std::make_unique<LibRaw>();
    if (processor->open_buffer(const_cast<std::uint8_t*>(data.data()), data.size()) != LIBRAW_SUCCESS) return false;
    if (!withinCap(processor->imgdata.sizes.raw_width, processor->imgdata.sizes.raw_height)) return false;
    // Unpacking decodes the sensor data, which is enough for the answer; no developed picture is
    // made.
    return processor->unpack() == LIBRAW_SUCCESS;
}

// libtiff reads the bytes through these callbacks; nothing is written or mapped.
struct MemoryFile {
    Data data;
    std::uint64_t position = 0;
};

tmsize_t readMemory(thandle_t handle, void* target, tmsize_t count) {
    auto& file = *static_cast<MemoryFile*>(handle);
    // A seek may leave the position past the end. Returning here keeps the subtraction below from
    // wrapping.
    if (count <= 0 || file.position >= file.data.size()) return 0;
    // Near the end the read is cut short: 10 bytes asked for with 4 left copies 4.
    const auto n = std::min<std::uint64_t>(std::uint64_t(count), file.data.size() - file.position);
    std::memcpy(target, file.data.data() + file.position, n);
    file.position += n;
    return static_cast<tmsize_t>(n);
}
tmsize_t writeNothing(thandle_t, void*, tmsize_t) { return 0; }
// The offset is unsigned, so a step backwards arrives as a huge value and works by wraparound:
// position 100 plus 2^64 - 4 gives 96.
toff_t seekMemory(thandle_t handle, toff_t offset, int whence) {
    auto& file = *static_cast<MemoryFile*>(handle);
    const std::uint64_t base = whence == SEEK_CUR ? file.position : whence == SEEK_END ? file.data.size() : 0;
    file.position = base + offset;
    return file.position;
}
int closeNothing(thandle_t) { return 0; }
toff_t memorySize(thandle_t handle) { return static_cast<MemoryFile*>(handle)->data.size(); }
// Zero reports that mapping is unavailable, which leaves libtiff with the read callback.
int mapNothing(thandle_t, void**, toff_t*) { return 0; }
void unmapNothing(thandle_t, void*, toff_t) {}
// A nonzero result tells libtiff the message is dealt with, so its global handlers print nothing.
int quiet(TIFF*, void*, const char*, const char*, va_list) { return 1; }

bool tiffDecodes(Data data) {
    const std::unique_ptr<TIFFOpenOptions, void (*)(TIFFOpenOptions*)> options(TIFFOpenOptionsAlloc(),
                                                                                TIFFOpenOptionsFree);
    if (!options) return false;
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), quiet, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), quiet, nullptr);
    // Must outlive `tiff`, whose callbacks hold its address; being declared earlier, it is
    // destroyed later.
    MemoryFile file{data};
    const std::unique_ptr<TIFF, void (*)(TIFF*)> tiff(
        TIFFClientOpenExt("memory", "rm", &file, readMemory, writeNothing, seekMemory, closeNothing, memorySize,
                          mapNothing, unmapNothing, options.get()),
        TIFFClose);
    if (!tiff) return false;
    std::uint32_t width = 0, height = 0;
    TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height);
    if (width == 0 || height == 0) return false;

    // Strip by strip (or tile by tile), so only one piece is held at a time.
    if (TIFFIsTiled(tiff.get())) {
        std::uint32_t tileWidth = 0, tileHeight = 0;
        TIFFGetField(tiff.get(), TIFFTAG_TILEWIDTH, &tileWidth);
        TIFFGetField(tiff.get(), TIFFTAG_TILELENGTH, &tileHeight);
        // The cap applies to one tile, not the whole image. It also rejects zero sizes, with which
        // the loops below would never advance.
        if (!withinCap(tileWidth, tileHeight)) return false;
        std::vector<std::uint32_t> tile(std::size_t(tileWidth) * tileHeight);
        for (std::uint32_t y = 0; y < height; y += tileHeight) {
            for (std::uint32_t x = 0; x < width; x += tileWidth) {
                if (!TIFFReadRGBATile(tiff.get(), x, y, tile.data())) return false;
            }
        }
        return true;
    }
    std::uint32_t rowsPerStrip = height;
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    // A missing tag defaults to the largest 32-bit value, meaning one strip for the whole image;
    // for height 100 it becomes 100. The lower bound of 1 keeps the loop advancing.
    rowsPerStrip = std::clamp<std::uint32_t>(rowsPerStrip, 1, height);
    if (!withinCap(width, rowsPerStrip)) return false;
    std::vector<std::uint32_t> strip(std::size_t(width) * rowsPerStrip);
    // TIFFReadRGBAStrip wants the first row of a strip, which stepping by whole strips provides.
    for (std::uint32_t row = 0; row < height; row += rowsPerStrip) {
        if (!TIFFReadRGBAStrip(tiff.get(), row, strip.data())) return false;
    }
    return true;
}

} // namespace

bool opensAsImage(Data data) {
    if (startsWith(data, 0, {0xFF, 0xD8})) return jpegDecodes(data);
    if (startsWith(data, 0, {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'})) return pngDecodes(data);
    const bool isoMedia = startsWith(data, 4, {'f', 't', 'y', 'p'});
    // A failure here is not final, since some raw formats use the same container.
    if (isoMedia && heifDecodes(data)) return true;
    if (rawDecodes(data)) return true;
    // Both byte orders are accepted, with 42 marking classic TIFF and 43 BigTIFF. Raw decoding
    // goes first because many raw files carry a TIFF signature too.
    const bool tiff = startsWith(data, 0, {'I', 'I', 42, 0}) || startsWith(data, 0, {'M', 'M', 0, 42}) ||
                      startsWith(data, 0, {'I', 'I', 43, 0}) || startsWith(data, 0, {'M', 'M', 0, 43});
    return tiff && tiffDecodes(data);
}

} // namespace MediaKit
