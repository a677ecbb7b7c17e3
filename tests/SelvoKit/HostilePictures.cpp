/*
 * Builds pictures in memory whose stored data is small beside the frame they declare. The PNG
 * passes through libpng one row at a time, the TIFF is laid out by hand around a single zlib
 * stream, and the JPEG is encoded at a modest size before its frame size is replaced. Each builder
 * returns the finished bytes and leaves writing them to the caller.
 */
#include "HostilePictures.h"

#include "Pictures.h"
#include "support/ByteFields.h"

#include <png.h>
#include <turbojpeg.h>
#include <zlib.h>

#include <random>
#include <stdexcept>
#include <utility>
#include <vector>

namespace HostilePictures {
namespace {

// libpng calls this for each piece of output. The I/O pointer is the byte vector given to
// png_set_write_fn, and pieces are appended in the order they come.
void writeToBytes(png_structp png, png_bytep data, png_size_t length) {
    auto& bytes = *static_cast<ByteKit::Bytes*>(png_get_io_ptr(png));
    bytes.insert(bytes.end(), data, data + length);
}

} // namespace

ByteKit::Bytes blackPNG(std::uint32_t width, std::uint32_t height) {
    ByteKit::Bytes bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // `info` is null when either create call fails, so one test covers both. With no error handler
    // given, libpng reports later errors by jumping back to this setjmp, which then returns
    // nonzero.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("PNG encoding failed");
    }
    png_set_write_fn(png, &bytes, writeToBytes, nullptr);
    png_set_compression_level(png, 9);
    png_set_filter(png, 0, PNG_FILTER_NONE);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // One row serves for the whole height, so building a huge picture takes the memory of a single
    // row. The cast comes before the multiplication to keep it out of 32-bit arithmetic.
    std::vector<png_byte> row(static_cast<std::size_t>(width) * 3, 0);
    for (std::uint32_t y = 0; y < height; ++y) png_write_row(png, row.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

ByteKit::Bytes sharedStripTIFF(std::uint32_t width, std::uint32_t height, std::uint32_t rowsPerStrip) {
    const std::vector<std::uint8_t> rows(static_cast<std::size_t>(width) * 3 * rowsPerStrip, 0);
    // compressBound gives the worst case, so the buffer is large enough. compress2 then overwrites
    // packedSize with the length really used, and the resize below trims to it.
    uLongf packedSize = compressBound(static_cast<uLong>(rows.size()));
    std::vector<std::uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, rows.data(), static_cast<uLong>(rows.size()), 9) != Z_OK)
        throw std::runtime_error("deflate failed");
    packed.resize(packedSize);

    // Rounds up so that a partial last strip counts: 4000 rows at 64 per strip give 4063 / 64 = 63
    // strips, the last covering 32 rows. rowsPerStrip must not be 0.
    const std::uint32_t strips = (height + rowsPerStrip - 1) / rowsPerStrip;
    constexpr std::uint16_t entries = 10;
    const std::uint32_t directory = 8;
    // The directory is a 2-byte count, 12 bytes per entry and a 4-byte link, so it ends at 8 + 2 +
    // 120 + 4 = 134. With 63 strips the bit depths start at 134, the offsets at 140, the byte
    // counts at 392 and the packed data at 644. The appends below must keep this order and these
    // sizes.
    const std::uint32_t directoryEnd = directory + 2 + entries * 12 + 4;
    const std::uint32_t bitsAt = directoryEnd;
    const std::uint32_t offsetsAt = bitsAt + 6;
    const std::uint32_t countsAt = offsetsAt + strips * 4;
    const std::uint32_t dataAt = countsAt + strips * 4;

    ByteKit::Bytes bytes{'I', 'I', 42, 0};
    TestSupport::appendNumber(bytes, directory, 4);
    TestSupport::appendNumber(bytes, entries, 2);
    // One 12-byte directory entry. The value field holds 4 bytes, so the three bit depths and the
    // strip tables are given by their position instead. The calls must number `entries` and go in
    // rising tag order, as TIFF requires.
    const auto entry = [&](std::uint16_t tag, std::uint16_t type, std::uint32_t count, std::uint32_t value) {
        TestSupport::appendNumber(bytes, tag, 2);
        TestSupport::appendNumber(bytes, type, 2);
        TestSupport::appendNumber(bytes, count, 4);
        TestSupport::appendNumber(bytes, value, 4);
    };
    constexpr std::uint16_t shortType = 3, longType = 4;
    entry(256, longType, 1, width);
    entry(257, longType, 1, height);
    entry(258, shortType, 3, bitsAt);
    entry(259, shortType, 1, 8); // deflate
    entry(262, shortType, 1, 2); // RGB
    entry(273, longType, strips, offsetsAt);
    entry(277, shortType, 1, 3);
    entry(278, longType, 1, rowsPerStrip);
    entry(279, longType, strips, countsAt);
    entry(284, shortType, 1, 1); // contiguous samples
    TestSupport::appendNumber(bytes, 0, 4);
    for (int i = 0; i < 3; ++i) TestSupport::appendNumber(bytes, 8, 2);
    // Repeating one offset makes a further strip cost 8 bytes, 4 here and 4 in the table of
    // counts, however many rows it stands for.
    for (std::uint32_t i = 0; i < strips; ++i) TestSupport::appendNumber(bytes, dataAt, 4);
    for (std::uint32_t i = 0; i < strips; ++i) TestSupport::appendNumber(bytes, static_cast<std::uint32_t>(packed.size()), 4);
    bytes.insert(bytes.end(), packed.begin(), packed.end());
    return bytes;
}

ByteKit::Bytes progressiveJPEGClaiming(int width, int height) {
    constexpr int side = 256;
    std::mt19937 random(7);
    std::vector<unsigned char> pixels(side * side * 3);
    for (auto& value : pixels) value = static_cast<unsigned char>(random());
    tjhandle encoder = tjInitCompress();
    unsigned char* encoded = nullptr;
    unsigned long size = 0;
    // In a progressive file each scan refines the whole frame, so a decoder has to keep
    // coefficients for the full claimed size until the last scan.
    const int status =
        tjCompress2(encoder, pixels.data(), side, 0, side, TJPF_RGB, &encoded, &size, TJSAMP_420, 90, TJFLAG_PROGRESSIVE);
    // TurboJPEG allocates `encoded`, so the bytes are copied out before tjFree releases it.
    ByteKit::Bytes bytes(encoded, encoded + (status == 0 ? size : 0));
    tjFree(encoded);
    tjDestroy(encoder);
    return Pictures::withFrameSize(std::move(bytes), width, height);
}

} // namespace HostilePictures
