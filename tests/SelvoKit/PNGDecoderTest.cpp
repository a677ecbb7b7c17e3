/*
 * Encodes quadrant pictures with libpng in several colour layouts and checks what decodePNG makes
 * of them. A table of layouts drives the first test: the encoder asks a layout for the samples of
 * each quadrant, the bytes reach the decoder through a MemorySource, and one point in each
 * quadrant is compared with the layout's premultiplied colour. The second test derives cut,
 * damaged and oversized files from one valid encoding and expects no image. Stored samples and
 * expected colours describe the same picture in different units, so they have to change together.
 */
#include "SelvoKit/PNGDecoder.h"

#include "Pictures.h"

#include "ByteKit/MemorySource.h"

#include <gtest/gtest.h>

#include <png.h>
#include <zlib.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace SelvoKit;

namespace {

using Pictures::Colour;

// A PNG of four quadrants (top left, top right, bottom left, bottom right) in one layout; `sample` gives a
// quadrant's stored samples, as many as the layout has channels.
struct Layout {
    std::string what;
    int colourType;
    int bitDepth;
    bool interlaced;
    std::function<std::vector<int>(int quadrant)> sample;
    std::array<Colour, 4> expected; // premultiplied, as decoded
    // Runs after the header is set and before it is written, so that a layout can add chunks such
    // as a palette.
    std::function<void(png_structp, png_infop)> describe = [](png_structp, png_infop) {};
};

// libpng hands over its output piece by piece; the io pointer is the Bytes object registered in
// encode(), so the pieces are appended in order.
void appendToBytes(png_structp png, png_bytep data, png_size_t length) {
    auto& bytes = *static_cast<ByteKit::Bytes*>(png_get_io_ptr(png));
    bytes.insert(bytes.end(), data, data + length);
}

ByteKit::Bytes encode(const Layout& layout, int width, int height) {
    ByteKit::Bytes bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) throw std::runtime_error("PNG encoding failed");
    png_set_write_fn(png, &bytes, appendToBytes, nullptr);
    png_set_IHDR(png, info, width, height, layout.bitDepth, layout.colourType,
                 layout.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    layout.describe(png, info);
    png_write_info(png, info);
    // The samples below take one byte each even at depths under 8. Packing makes libpng squeeze
    // them together, so that at 2 bits four pixels share a byte.
    if (layout.bitDepth < 8) png_set_packing(png);
    // Quadrant 0 sets the channel count, so the other quadrants must return at least as many
    // samples.
    const int channels = static_cast<int>(layout.sample(0).size());
    const int sampleBytes = layout.bitDepth == 16 ? 2 : 1;
    std::vector<png_byte> image(static_cast<std::size_t>(width) * height * channels * sampleBytes);
    std::vector<png_bytep> rows;
    for (int y = 0; y < height; ++y) {
        png_bytep row = image.data() + static_cast<std::size_t>(y) * width * channels * sampleBytes;
        rows.push_back(row);
        for (int x = 0; x < width; ++x) {
            // The lower half adds 2 and the right half adds 1. With an odd width of 301 the right
            // half starts at column 150 and is one column wider.
            const auto samples = layout.sample((y >= height / 2 ? 2 : 0) + (x >= width / 2 ? 1 : 0));
            for (int c = 0; c < channels; ++c) {
                png_bytep at = row + (static_cast<std::size_t>(x) * channels + c) * sampleBytes;
                // PNG stores 16-bit samples high byte first. With one byte per sample the next
                // line writes index 0 instead.
                if (sampleBytes == 2) at[0] = static_cast<png_byte>(samples[c] >> 8);
                at[sampleBytes - 1] = static_cast<png_byte>(samples[c]);
            }
        }
    }
    // Takes all rows at once, because an interlaced picture is written in several passes over
    // them.
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

const std::array<Colour, 4> quadrantColours{Pictures::red, Pictures::green, Pictures::blue, Pictures::white};

// A scale of 257 turns 255 into 65535, so full 8-bit intensity becomes full 16-bit intensity.
std::vector<int> rgbOf(int quadrant, int scale) {
    const Colour& c = quadrantColours[static_cast<std::size_t>(quadrant)];
    return {c[0] * scale, c[1] * scale, c[2] * scale};
}

void describePalette(png_structp png, png_infop info) {
    static const png_color palette[] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    // Covers the first three entries only; the fourth, white, has no alpha here and stays opaque.
    static const png_byte alpha[] = {255, 255, 0}; // blue transparent
    png_set_PLTE(png, info, palette, 4);
    png_set_tRNS(png, info, alpha, 3, nullptr);
}

// Expected colours are premultiplied: white at alpha 128 becomes 128 in all four channels, and
// white at alpha 0 becomes all zeros. The 2-bit greys 0 to 3 widen in steps of 85. The first row
// also serves as the intact file of the damage test.
const Layout layouts[] = {
    {"8-bit RGB", PNG_COLOR_TYPE_RGB, 8, false, [](int q) { return rgbOf(q, 1); }, quadrantColours},
    {"16-bit RGB", PNG_COLOR_TYPE_RGB, 16, false, [](int q) { return rgbOf(q, 257); }, quadrantColours},
    {"interlaced RGBA, white half transparent", PNG_COLOR_TYPE_RGB_ALPHA, 8, true,
     [](int q) {
         auto rgb = rgbOf(q, 1);
         rgb.push_back(q == 3 ? 128 : 255);
         return rgb;
     },
     {Pictures::red, Pictures::green, Pictures::blue, Colour{128, 128, 128, 128}}},
    {"palette with a transparent entry", PNG_COLOR_TYPE_PALETTE, 2, false, [](int q) { return std::vector<int>{q}; },
     {Pictures::red, Pictures::green, Colour{0, 0, 0, 0}, Pictures::white}, describePalette},
    {"2-bit grey", PNG_COLOR_TYPE_GRAY, 2, false, [](int q) { return std::vector<int>{q}; },
     {Colour{0, 0, 0, 255}, Colour{85, 85, 85, 255}, Colour{170, 170, 170, 255}, Colour{255, 255, 255, 255}}},
    {"interlaced 16-bit grey with alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 16, true,
     [](int q) { return std::vector<int>{q == 0 ? 0 : 65535, q == 1 ? 0 : 65535}; },
     {Colour{0, 0, 0, 255}, Colour{0, 0, 0, 0}, Pictures::white, Pictures::white}},
};

} // namespace

TEST(PNGDecoder, EveryLayoutDecodesRowByRowWithinTheBound) {
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.what);
        const ByteKit::MemorySource source(encode(layout, 301, 203));
        // A bound of 1000 leaves the width at 301, while 100 forces a reduction to exactly 100.
        for (const int maxPixels : {1000, 100}) {
            SCOPED_TRACE(maxPixels);
            const auto image = decodePNG(source, maxPixels);
            ASSERT_TRUE(image);
            EXPECT_EQ(image->width(), std::min(301, maxPixels));
            // The centres of the quadrants, far from the edges where scaling mixes neighbouring
            // colours.
            const double at[4][2] = {{0.25, 0.25}, {0.75, 0.25}, {0.25, 0.75}, {0.75, 0.75}};
            for (int q = 0; q < 4; ++q) {
                EXPECT_TRUE(Pictures::near(Pictures::colourAt(*image, at[q][0], at[q][1]), layout.expected[q], 2))
                    << "quadrant " << q;
            }
        }
    }
}

TEST(PNGDecoder, DamagedCutAndOversizedFilesGiveNothing) {
    const ByteKit::Bytes whole = encode(layouts[0], 64, 64);
    ByteKit::Bytes damaged = whole;
    damaged[whole.size() / 2] ^= 0xFF; // breaks the picture data's checksum
    // The signature takes 8 bytes and the IHDR chunk ends at byte 33, so cut(8) has no header and
    // cut(40) stops inside the chunk after it.
    const auto cut = [&](std::size_t size) { return ByteKit::Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size)); };
    ByteKit::Bytes huge = whole; // IHDR claiming 70,000 × 64, with its checksum
    // The width is big-endian in bytes 16 to 19: 0x00011170 is 70,000. Byte 16 is already 0.
    huge[17] = 1;
    huge[18] = 0x11;
    huge[19] = 0x70;
    // The checksum covers the chunk's type and data, 4 + 13 bytes from offset 12. Without a
    // matching one the file would count as damaged and the size would not be what is tested.
    const auto crc = static_cast<std::uint32_t>(crc32(0, huge.data() + 12, 17));
    for (int i = 0; i < 4; ++i) huge[29 + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
    for (const auto& bytes : {ByteKit::Bytes{}, cut(8), cut(40), cut(whole.size() - 30), damaged, huge}) {
        EXPECT_FALSE(decodePNG(ByteKit::MemorySource(bytes), 100)) << bytes.size();
    }
    // Even an intact file gives nothing when no pixels are allowed.
    EXPECT_FALSE(decodePNG(ByteKit::MemorySource(whole), 0));
}
