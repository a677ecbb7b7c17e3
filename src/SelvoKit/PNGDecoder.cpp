#include "SelvoKit/PNGDecoder.h"

#include "SelvoKit/AreaResize.h"
#include "SelvoKit/DecodeBudget.h"
#include "SelvoKit/PixelLimit.h"
#include "SelvoKit/WindowedReader.h"

#include <png.h>

#include <csetjmp>
#include <memory>
#include <vector>

namespace SelvoKit {
namespace {

void readFromSource(png_structp png, png_bytep target, png_size_t count) {
    auto& reader = *static_cast<WindowedReader*>(png_get_io_ptr(png));
    if (reader.read(target, count) != count) png_error(png, "the file ends early or cannot be read");
}

void ignoreWarning(png_structp, png_const_charp) {}

// libpng's reading state, freed on every way out.
struct PNGReader {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~PNGReader() { png_destroy_read_struct(&png, &info, nullptr); }
};

// What the decode holds besides libpng's own row-sized buffers, made once the header is known. libpng's
// errors jump back to `decodeRows`, which holds no objects of its own, so nothing is left unfreed.
struct Decode {
    std::optional<DecodeBudget::Reservation> room;
    std::optional<AreaResizer> resizer;
    std::vector<png_byte> rows; // one row, or the whole picture when it is interlaced
    std::vector<png_bytep> rowPointers;
};

// Sets up 8-bit RGBA with straight alpha (sRGB output gamma) and returns the number of passes.
int requestRGBA(png_structp png, png_infop info) {
    png_set_expand(png); // palettes, grey below 8 bits and transparency chunks
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_alpha_mode(png, PNG_ALPHA_PNG, PNG_DEFAULT_sRGB);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    return passes;
}

bool prepare(png_structp png, png_infop info, Decode& decode, int maxPixels) {
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    if (!withinPixelLimit(width, height)) return false;
    const bool interlaced = requestRGBA(png, info) > 1;
    if (png_get_rowbytes(png, info) != rgbaBytes(width, 1)) return false;
    const PixelSize size = fittedSize(static_cast<int>(width), static_cast<int>(height), maxPixels);
    const std::size_t held = rgbaBytes(width, interlaced ? height : 1);
    decode.room = DecodeBudget::shared().reserve(held + rgbaBytes(size.width, size.height));
    if (!decode.room) return false;
    decode.resizer.emplace(static_cast<int>(width), static_cast<int>(height), maxPixels);
    decode.rows.resize(held);
    if (interlaced) {
        for (png_uint_32 y = 0; y < height; ++y) decode.rowPointers.push_back(&decode.rows[rgbaBytes(width, y)]);
    }
    return true;
}

void addPremultiplied(AreaResizer& resizer, png_bytep row, png_uint_32 width) {
    premultiply(row, width);
    resizer.addRow(row);
}

bool decodeRows(png_structp png, png_infop info, Decode& decode, int maxPixels) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_info(png, info);
    if (!prepare(png, info, decode, maxPixels)) return false;
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    if (!decode.rowPointers.empty()) {
        png_read_image(png, decode.rowPointers.data());
        for (png_bytep row : decode.rowPointers) addPremultiplied(*decode.resizer, row, width);
    } else {
        for (png_uint_32 y = 0; y < height; ++y) {
            png_read_row(png, decode.rows.data(), nullptr);
            addPremultiplied(*decode.resizer, decode.rows.data(), width);
        }
    }
    return true; // what follows the picture data is not needed
}

} // namespace

std::optional<Image> decodePNG(const ByteKit::ByteSource& source, int maxPixels) {
    if (maxPixels < 1) return std::nullopt;
    WindowedReader reader(source);
    PNGReader state;
    state.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, ignoreWarning);
    if (!state.png) return std::nullopt;
    state.info = png_create_info_struct(state.png);
    if (!state.info) return std::nullopt;
    png_set_read_fn(state.png, &reader, readFromSource);
    Decode decode;
    if (!decodeRows(state.png, state.info, decode, maxPixels)) return std::nullopt;
    return std::move(*decode.resizer).finish();
}

} // namespace SelvoKit
