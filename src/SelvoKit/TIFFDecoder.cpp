#include "SelvoKit/TIFFDecoder.h"

#include "SelvoKit/AreaResize.h"
#include "SelvoKit/DecodeBudget.h"
#include "SelvoKit/PixelLimit.h"
#include "SelvoKit/TIFFInput.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <memory>

namespace SelvoKit {
namespace {

// libtiff packs each pixel as A << 24 | B << 16 | G << 8 | R, which is RGBA in memory on this byte order.
static_assert(std::endian::native == std::endian::little);

// Bands are grown from whole strips or tile rows towards this many bytes of RGBA, fewer reads for small strips.
constexpr std::size_t bandBytes = 4 << 20;

struct Band {
    std::uint32_t rows;       // a multiple of the strip or tile height, except at the end
    std::size_t stripBuffer;  // what libtiff holds while it reads one strip or tile
};

Band bandFor(TIFF* tiff, std::uint32_t width, std::uint32_t height) {
    std::uint32_t unit = height;
    std::size_t buffer = 0;
    if (TIFFIsTiled(tiff)) {
        TIFFGetField(tiff, TIFFTAG_TILELENGTH, &unit);
        buffer = static_cast<std::size_t>(std::max<tmsize_t>(0, TIFFTileSize(tiff)));
    } else {
        TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &unit);
        buffer = static_cast<std::size_t>(std::max<tmsize_t>(0, TIFFStripSize(tiff)));
    }
    std::uint16_t planar = PLANARCONFIG_CONTIG, samples = 1;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    if (planar == PLANARCONFIG_SEPARATE) buffer *= samples;
    unit = std::clamp<std::uint32_t>(unit, 1, height);
    const std::size_t unitBytes = rgbaBytes(width, unit);
    const auto units = static_cast<std::uint32_t>(std::max<std::size_t>(1, bandBytes / unitBytes));
    return {static_cast<std::uint32_t>(std::min<std::uint64_t>(height, std::uint64_t{unit} * units)), buffer};
}

} // namespace

std::optional<Image> decodeTIFF(const ByteKit::ByteSource& source, int maxPixels) {
    if (maxPixels < 1) return std::nullopt;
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
    const std::uint32_t width = reader.width, height = reader.height;
    if (!withinPixelLimit(width, height)) return std::nullopt;

    const Band band = bandFor(tiff, width, height);
    const PixelSize size = fittedSize(static_cast<int>(width), static_cast<int>(height), maxPixels);
    const auto room = DecodeBudget::shared().reserve(rgbaBytes(width, band.rows) + band.stripBuffer +
                                                     rgbaBytes(size.width, size.height));
    if (!room) return std::nullopt;

    reader.req_orientation = ORIENTATION_TOPLEFT;
    reader.orientation = ORIENTATION_TOPLEFT; // rows as stored; the caller applies the file's orientation
    AreaResizer resizer(static_cast<int>(width), static_cast<int>(height), maxPixels);
    const auto pixels = std::make_unique_for_overwrite<std::uint32_t[]>(static_cast<std::size_t>(width) * band.rows);
    for (std::uint32_t top = 0; top < height; top += band.rows) {
        const std::uint32_t rows = std::min(band.rows, height - top);
        reader.row_offset = static_cast<int>(top);
        if (!TIFFRGBAImageGet(&reader, pixels.get(), width, rows) || input.failedReading()) return std::nullopt;
        for (std::uint32_t y = 0; y < rows; ++y) {
            resizer.addRow(reinterpret_cast<const std::uint8_t*>(pixels.get() + static_cast<std::size_t>(width) * y));
        }
    }
    return std::move(resizer).finish(); // libtiff delivers premultiplied alpha
}

} // namespace SelvoKit
