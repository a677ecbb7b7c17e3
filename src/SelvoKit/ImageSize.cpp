/*
 * Finds a picture's stored size without decoding its pixels. The first bytes tell the rendered
 * formats apart, and each format has a reader that takes width and height from its header; RAW
 * files have a reader of their own, which the caller must choose. Each reader passes its result
 * through one check against the pixel limit, so a size that comes back is within it.
 */
#include "SelvoKit/ImageSize.h"

#include "MediaKit/BigEndian.h"
#include "SelvoKit/HEIFInput.h"
#include "SelvoKit/JPEGHeader.h"
#include "SelvoKit/PixelLimit.h"
#include "SelvoKit/RawDataStream.h"
#include "SelvoKit/TIFFInput.h"

#include <turbojpeg.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>

namespace SelvoKit::ImageSize {
namespace {

std::optional<PixelSize> capped(std::int64_t width, std::int64_t height) {
    // The check takes the 64-bit values, before they are narrowed to int.
    if (!withinPixelLimit(width, height)) return std::nullopt;
    return PixelSize{static_cast<int>(width), static_cast<int>(height)};
}

// A failed read looks like an empty file, so callers need only their length checks to turn it
// down.
ByteKit::Bytes readOrEmpty(const ByteKit::ByteSource& source, std::uint64_t offset, std::size_t count) {
    try {
        return source.read(offset, count);
    } catch (...) {
        return {};
    }
}

} // namespace

std::optional<Format> renderedFormat(const ByteKit::ByteSource& source) {
    // Twelve bytes cover the longest test, which ends at byte 8. A shorter head fails the length
    // check in `starts`.
    const ByteKit::Bytes head = readOrEmpty(source, 0, 12);
    const auto starts = [&](std::initializer_list<std::uint8_t> prefix, std::size_t at = 0) {
        return head.size() >= at + prefix.size() && std::equal(prefix.begin(), prefix.end(), head.begin() + at);
    };
    if (starts({0xFF, 0xD8, 0xFF})) return Format::jpeg;
    if (starts({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A})) return Format::png;
    if (starts({'I', 'I', 42, 0}) || starts({'M', 'M', 0, 42})) return Format::tiff;
    // An ISO media file opens with a 4-byte box size, so the box type starts at byte 4.
    if (starts({'f', 't', 'y', 'p'}, 4)) return Format::heif;
    return std::nullopt;
}

std::optional<PixelSize> jpeg(const ByteKit::ByteSource& source) {
    // The frame header follows the application segments, which rarely pass the first few kilobytes.
    for (std::uint64_t prefix = 64 * 1024;; prefix *= 16) {
        // A decoder that failed on a header is left mid-way: each attempt takes a fresh one.
        const std::unique_ptr<void, int (*)(tjhandle)> decoder(tjInitDecompress(), tjDestroy);
        if (!decoder) return std::nullopt;
        // Each attempt reads again from the start, since the decoder needs the stream from its
        // first byte.
        const ByteKit::Bytes bytes = readOrEmpty(source, 0, static_cast<std::size_t>(std::min(prefix, source.size())));
        if (const auto size = readJPEGHeader(decoder.get(), bytes)) return capped(size->width, size->height);
        // The prefix grows from 64 KiB to 1 MiB to 16 MiB. The search ends once the whole file or
        // 16 MiB has been tried without finding a header.
        if (prefix >= source.size() || prefix >= 16 * 1024 * 1024) return std::nullopt;
    }
}

std::optional<PixelSize> png(const ByteKit::ByteSource& source) {
    const ByteKit::Bytes head = readOrEmpty(source, 0, 24);
    static constexpr std::array<std::uint8_t, 16> start{0x89, 'P', 'N',  'G', 0x0D, 0x0A, 0x1A, 0x0A,
                                                        0,    0,   0,    13,  'I',  'H',  'D',  'R'};
    // The signature takes 8 bytes, then come the length 13 and the type IHDR, so width lies at
    // byte 16 and height at 20, both big-endian.
    if (head.size() < 24 || !std::equal(start.begin(), start.end(), head.begin())) return std::nullopt;
    return capped(MediaKit::be32(head, 16), MediaKit::be32(head, 20));
}

std::optional<PixelSize> tiff(const ByteKit::ByteSource& source) {
    const TIFFInput input(source);
    std::uint32_t width = 0, height = 0;
    if (!input.tiff() || TIFFGetField(input.tiff(), TIFFTAG_IMAGEWIDTH, &width) != 1 ||
        TIFFGetField(input.tiff(), TIFFTAG_IMAGELENGTH, &height) != 1)
        return std::nullopt;
    return capped(width, height);
}

std::optional<PixelSize> heif(const ByteKit::ByteSource& source) {
    const HEIFInput input(source);
    const auto handle = input.primaryImage();
    if (!handle) return std::nullopt;
    // The stored size: rotations and mirrors are reported through the orientation instead.
    return capped(heif_image_handle_get_ispe_width(handle.get()), heif_image_handle_get_ispe_height(handle.get()));
}

std::optional<PixelSize> raw(const ByteKit::ByteSource& source) {
    // Declared before the processor so that it is destroyed after it: LibRaw keeps a pointer to
    // the stream while open.
    RawDataStream stream(source);
    const auto processor = std::make_unique<LibRaw>(LIBRAW_OPIONS_NO_MEMERR_CALLBACK | LIBRAW_OPIONS_NO_DATAERR_CALLBACK);
    if (processor->open_datastream(&stream) != LIBRAW_SUCCESS || stream.failed()) return std::nullopt;
    // The size as LibRaw develops the picture, not its internal frame: Fuji's SuperCCD sensors are turned
    // by 45 degrees and sensors of non-square pixels stretched.
    if (processor->adjust_sizes_info_only() != LIBRAW_SUCCESS) return std::nullopt;
    const libraw_image_sizes_t& sizes = processor->imgdata.sizes;
    // Bit 4 of `flip` means that the axes swap, and LibRaw has already swapped the sizes. A 6000 ×
    // 4000 picture with flip 6 arrives as 4000 × 6000 and is swapped back here.
    if (sizes.flip & 4) return capped(sizes.iheight, sizes.iwidth); // before the turn that developing applies
    return capped(sizes.iwidth, sizes.iheight);
}

std::optional<PixelSize> rendered(const ByteKit::ByteSource& source) {
    const auto format = renderedFormat(source);
    if (!format) return std::nullopt;
    switch (*format) {
    case Format::jpeg: return jpeg(source);
    case Format::png: return png(source);
    case Format::tiff: return tiff(source);
    case Format::heif: return heif(source);
    }
    return std::nullopt;
}

} // namespace SelvoKit::ImageSize
