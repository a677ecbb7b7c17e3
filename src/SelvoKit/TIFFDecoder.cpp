#include "SelvoKit/TIFFDecoder.h"

#include "SelvoKit/AreaResize.h"
#include "SelvoKit/PixelLimit.h"
#include "SelvoKit/TIFFInput.h"

#include <bit>
#include <cstdint>

namespace SelvoKit {

// libtiff packs each pixel as A << 24 | B << 16 | G << 8 | R, which is RGBA in memory on this byte order.
static_assert(std::endian::native == std::endian::little);

std::optional<Image> decodeTIFF(const ByteKit::ByteSource& source, int maxPixels) {
    const TIFFInput input(source);
    TIFF* tiff = input.tiff();
    char message[1024];
    if (!tiff || !TIFFRGBAImageOK(tiff, message)) return std::nullopt;
    TIFFRGBAImage reader{};
    if (!TIFFRGBAImageBegin(&reader, tiff, /*stoponerr*/ 1, message)) return std::nullopt;
    struct Ender {
        TIFFRGBAImage& reader;
        ~Ender() { TIFFRGBAImageEnd(&reader); }
    } ender{reader};
    if (!withinPixelLimit(reader.width, reader.height)) return std::nullopt;

    reader.req_orientation = ORIENTATION_TOPLEFT;
    reader.orientation = ORIENTATION_TOPLEFT; // rows as stored; the caller applies the file's orientation
    Image decoded(static_cast<int>(reader.width), static_cast<int>(reader.height));
    if (!TIFFRGBAImageGet(&reader, reinterpret_cast<std::uint32_t*>(decoded.pixels()), reader.width, reader.height) ||
        input.failedReading()) {
        return std::nullopt;
    }
    return areaResized(std::move(decoded), maxPixels); // libtiff delivers premultiplied alpha
}

} // namespace SelvoKit
