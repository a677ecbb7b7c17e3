/*
 * Writes one picture of four coloured quadrants through libtiff in several file layouts and checks
 * that decodeTIFF gives the same colours back, at the picture's own width and scaled down. A
 * layout contributes its tags through a callback, which writeRGB runs after the common tags and
 * before any pixel is written, so it can add to them or replace them. The same quadrant and colour
 * functions supply both the pixels written and the colours expected. A second test cuts a small
 * file short and expects no picture at all rather than part of one.
 */
#include "SelvoKit/TIFFDecoder.h"

#include "HostilePictures.h"
#include "Pictures.h"
#include "support/TempDir.h"

#include "ByteKit/FileSource.h"
#include "ByteKit/MemorySource.h"

#include <gtest/gtest.h>

#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace SelvoKit;

namespace {

constexpr int width = 1200; // large enough for several bands of strips or tiles
constexpr int height = 1000;

// The quadrants picture written in one of the layouts cameras, scanners and editors use.
struct Layout {
    std::string what;
    // Runs once the common tags are set, so it may replace them: the JPEG layout turns the RGB
    // photometric tag into YCbCr this way.
    std::function<void(TIFF*)> describe;
    // Chooses how writeRGB delivers the pixels, so it has to agree with describe, which must then
    // set the tile width and length.
    bool tiled = false;
    // Works for strips only: the tiled branch puts the three samples of a pixel side by side,
    // whatever this says.
    bool separatePlanes = false;
    // Either 8 or 16, as the sample writer knows only one-byte and two-byte values.
    int bitsPerSample = 8;
    // How far a decoded colour may be from the one written: 0 for the lossless layouts, more for
    // JPEG, which changes values.
    int tolerance = 0;
};

// Numbers the quadrants row by row from the top left, with the middle belonging to the right and
// lower sides: (599, 499) is 0, (600, 499) is 1, (599, 500) is 2.
int quadrantOf(int x, int y) { return (y >= height / 2 ? 2 : 0) + (x >= width / 2 ? 1 : 0); }

// The order follows quadrantOf: red and green above, blue and white below.
const Pictures::Colour& colourOf(int quadrant) {
    static const Pictures::Colour colours[] = {Pictures::red, Pictures::green, Pictures::blue, Pictures::white};
    return colours[quadrant];
}

void writeRGB(const std::filesystem::path& file, const Layout& layout) {
    TIFF* tiff = TIFFOpen(file.c_str(), "w");
    if (!tiff) throw std::runtime_error("cannot write " + file.string());
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, layout.bitsPerSample);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, layout.separatePlanes ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
    layout.describe(tiff);
    const int sampleBytes = layout.bitsPerSample / 8;
    const auto sample = [&](std::uint8_t* at, int value) {
        if (sampleBytes == 2) {
            // Multiplying by 257 repeats the byte in both halves, so 255 becomes 65535 and 0 stays
            // 0, which spans the full 16-bit range.
            const auto wide = static_cast<std::uint16_t>(value * 257);
            // Copied in the machine's own byte order, which is what libtiff expects from its
            // caller for 16-bit samples.
            std::memcpy(at, &wide, 2);
        } else {
            *at = static_cast<std::uint8_t>(value);
        }
    };
    if (layout.tiled) {
        std::uint32_t tileWidth = 0, tileHeight = 0;
        TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &tileWidth);
        TIFFGetField(tiff, TIFFTAG_TILELENGTH, &tileHeight);
        // Holds one whole tile, also for tiles that reach past the picture: 64 x 64 pixels of
        // three 8-bit samples take 12288 bytes.
        std::vector<std::uint8_t> tile(static_cast<std::size_t>(TIFFTileSize(tiff)));
        for (std::uint32_t top = 0; top < height; top += tileHeight) {
            for (std::uint32_t left = 0; left < width; left += tileWidth) {
                for (std::uint32_t y = 0; y < tileHeight; ++y) {
                    for (std::uint32_t x = 0; x < tileWidth; ++x) {
                        // Tiles at the right and bottom reach past the picture, and there the last
                        // column and row are repeated. With tiles of 64 the last column of tiles
                        // starts at 1152 and ends at 1215, so x from 1200 on takes the colour of
                        // 1199.
                        const int quadrant = quadrantOf(std::min<int>(width - 1, left + x), std::min<int>(height - 1, top + y));
                        for (int c = 0; c < 3; ++c)
                            sample(&tile[((y * tileWidth + x) * 3 + c) * sampleBytes], colourOf(quadrant)[c]);
                    }
                }
                TIFFWriteTile(tiff, tile.data(), left, top, 0, 0);
            }
        }
    } else {
        // Separate planes are written as three passes over the picture with one channel each,
        // interleaved samples as one pass with three per pixel.
        const int planes = layout.separatePlanes ? 3 : 1;
        const int perPixel = layout.separatePlanes ? 1 : 3;
        std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * perPixel * sampleBytes);
        for (int plane = 0; plane < planes; ++plane) {
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    for (int c = 0; c < perPixel; ++c) {
                        // The offset counts samples first and bytes last: with interleaved 16-bit
                        // samples, channel 1 of pixel 2 starts at (2 * 3 + 1) * 2 = 14.
                        sample(&row[(static_cast<std::size_t>(x) * perPixel + c) * sampleBytes],
                               colourOf(quadrantOf(x, y))[layout.separatePlanes ? plane : c]);
                    }
                }
                if (TIFFWriteScanline(tiff, row.data(), static_cast<std::uint32_t>(y), static_cast<std::uint16_t>(plane)) < 0)
                    throw std::runtime_error("cannot write a row");
            }
        }
    }
    // Closing writes out what is still buffered together with the directory, so the file can be
    // read only after this.
    TIFFClose(tiff);
}

// The values after each callback are tiled, separatePlanes, bitsPerSample and tolerance, in that
// order. Strip heights are varied on purpose: the 7 rows of the separate planes don't divide 1000,
// so each plane ends in a strip of 6 rows.
const Layout layouts[] = {
    {"one row per strip", [](TIFF* t) { TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 1); }},
    {"one strip, deflate", [](TIFF* t) {
         TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, height);
         TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
     }},
    {"tiles of 64 crossing the edges", [](TIFF* t) {
         // 64 divides neither 1200 nor 1000, so there are partly filled tiles on both far edges.
         TIFFSetField(t, TIFFTAG_TILEWIDTH, 64);
         TIFFSetField(t, TIFFTAG_TILELENGTH, 64);
         TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
     }, true},
    {"separate planes", [](TIFF* t) { TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 7); }, false, true},
    {"16-bit samples", [](TIFF* t) { TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 32); }, false, false, 16},
    {"JPEG-compressed YCbCr", [](TIFF* t) {
         // The compression has to come first, because libtiff knows the JPEG colour mode tag only
         // once the JPEG codec is chosen.
         TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_JPEG);
         TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_YCBCR);
         // Lets writeRGB hand over RGB rows as for the other layouts, with the library converting
         // them to YCbCr.
         TIFFSetField(t, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
         // With libtiff's default halving of the colour channels in both directions, JPEG strips
         // must be a multiple of 16 rows high.
         TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 16);
     }, false, false, 8, 24},
};

} // namespace

TEST(TIFFDecoder, EveryLayoutDecodesBandByBandWithinTheBound) {
    TestSupport::TempDir dir;
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.what);
        const auto file = dir / "layout.tif";
        writeRGB(file, layout);
        const ByteKit::FileSource source(file.string());
        // The first size is the picture's own width, the second a quarter of it, so both the
        // unscaled and the reducing path are checked.
        for (const int maxPixels : {width, 300}) {
            SCOPED_TRACE(maxPixels);
            const auto image = decodeTIFF(source, maxPixels);
            ASSERT_TRUE(image);
            EXPECT_EQ(image->width(), maxPixels);
            // The middles of the quadrants in the order of their numbers, far from the borders
            // where scaling could mix two colours.
            const double at[4][2] = {{0.25, 0.25}, {0.75, 0.25}, {0.25, 0.75}, {0.75, 0.75}};
            for (int q = 0; q < 4; ++q) {
                EXPECT_TRUE(Pictures::near(Pictures::colourAt(*image, at[q][0], at[q][1]), colourOf(q), layout.tolerance))
                    << "quadrant " << q;
            }
            // The rows at the ends of bands and the last one are in place too.
            EXPECT_TRUE(Pictures::near(Pictures::colourAt(*image, 0.1, 0.49), Pictures::red, layout.tolerance));
            // With 1000 rows, 0.999 of the height falls on row 999, the last one.
            EXPECT_TRUE(Pictures::near(Pictures::colourAt(*image, 0.9, 0.999), Pictures::white, layout.tolerance));
        }
    }
}

TEST(TIFFDecoder, AStripThatCannotBeReadFailsTheWholePicture) {
    auto bytes = HostilePictures::sharedStripTIFF(64, 64, 8);
    bytes.resize(bytes.size() - 10); // the one stored strip cut short
    EXPECT_FALSE(decodeTIFF(ByteKit::MemorySource(bytes), 100));
    // The same file in full decodes, which shows that the refusal above comes from the missing 10
    // bytes.
    EXPECT_TRUE(decodeTIFF(ByteKit::MemorySource(HostilePictures::sharedStripTIFF(64, 64, 8)), 100));
}
