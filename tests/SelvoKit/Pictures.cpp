/*
 * Makes test pictures, encodes them and alters the encoded bytes. Images built here can go to the
 * JPEG, PNG and TIFF writers, and decoded results are checked by reading a colour at a relative
 * position and comparing it within a tolerance. The helpers that change a JPEG's frame size or add
 * stray bytes find their place by walking its header segments from the start. Another helper sets
 * finished JPEGs into a TIFF-like file with noise in the gaps. JPEG and PNG encoding failures
 * throw, so a test does not go on with empty data.
 */
#include "Pictures.h"

#include "support/ByteFields.h"
#include "support/Program.h"

#include <png.h>
#include <tiffio.h>
#include <turbojpeg.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>

namespace Pictures {

SelvoKit::Image quadrants(int width, int height) {
    SelvoKit::Image image(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool right = x >= width / 2;
            const bool bottom = y >= height / 2;
            // An odd middle column or row belongs to the right or bottom half: a width of 5 splits
            // into 2 and 3.
            const Colour& c = bottom ? (right ? white : blue) : (right ? green : red);
            for (int i = 0; i < 4; ++i) image.row(y)[x * 4 + i] = static_cast<std::uint8_t>(c[i]);
        }
    }
    return image;
}

Colour colourAt(const SelvoKit::Image& image, double x, double y) {
    // The position is a fraction of the size: at a width of 100, 0.25 is column 25, and 1.0 would
    // be column 100 and is held at 99. Only the upper end is clamped, so fractions must not be
    // negative.
    const int column = std::min(image.width() - 1, static_cast<int>(x * image.width()));
    const int row = std::min(image.height() - 1, static_cast<int>(y * image.height()));
    const std::uint8_t* pixel = image.row(row) + column * 4;
    return {pixel[0], pixel[1], pixel[2], pixel[3]};
}

// Each channel is judged separately, alpha included, and a difference equal to the tolerance still
// passes.
bool near(const Colour& a, const Colour& b, int tolerance) {
    for (int i = 0; i < 4; ++i) {
        if (std::abs(a[i] - b[i]) > tolerance) return false;
    }
    return true;
}

ByteKit::Bytes jpeg(const SelvoKit::Image& image, int quality) {
    tjhandle handle = tjInitCompress();
    // Starts as null so that TurboJPEG allocates the buffer itself, which is why tjFree has to
    // release it.
    unsigned char* output = nullptr;
    unsigned long size = 0;
    const int status = tjCompress2(handle, image.pixels(), image.width(), static_cast<int>(image.bytesPerRow()),
                                   image.height(), TJPF_RGBA, &output, &size, TJSAMP_420, quality, 0);
    ByteKit::Bytes bytes;
    // Copies the data before the buffer is freed. A failure leaves bytes empty, and the exception
    // waits until buffer and handle are released.
    if (status == 0) bytes.assign(output, output + size);
    tjFree(output);
    tjDestroy(handle);
    if (bytes.empty()) throw std::runtime_error("JPEG encoding failed");
    return bytes;
}

std::vector<Segment> headerSegments(const ByteKit::Bytes& jpeg) {
    std::vector<Segment> segments;
    // Starts behind the two-byte start marker and ends at 0xDA, where the compressed scan begins,
    // or at the first place that holds no marker.
    for (std::size_t at = 2; at + 4 <= jpeg.size() && jpeg[at] == 0xFF && jpeg[at + 1] != 0xDA;) {
        // The stored length counts its own two bytes but not the marker's, hence the 2: a length
        // of 16 makes a segment of 18 bytes.
        segments.push_back({at, jpeg[at + 1], 2 + (std::size_t{jpeg[at + 2]} << 8 | jpeg[at + 3])});
        at = segments.back().end();
    }
    return segments;
}

namespace {

// Where the first header segment of `marker` starts.
std::optional<std::size_t> segmentOffset(const ByteKit::Bytes& jpeg, std::uint8_t marker) {
    for (const Segment& segment : headerSegments(jpeg)) {
        if (segment.marker == marker) return segment.offset;
    }
    return std::nullopt;
}

} // namespace

ByteKit::Bytes withFrameSize(ByteKit::Bytes jpeg, int width, int height) {
    // The frame header's marker depends on the coding: baseline, extended sequential or
    // progressive.
    for (const std::uint8_t marker : {0xC0, 0xC1, 0xC2}) {
        const auto at = segmentOffset(jpeg, marker);
        if (!at) continue;
        // Marker, length and precision take 5 bytes, then come height and width, high byte first:
        // 4000 is stored as 0x0F, 0xA0. The compressed data stays as it was, so the header may
        // claim a size the data does not have.
        jpeg[*at + 5] = static_cast<std::uint8_t>(height >> 8);
        jpeg[*at + 6] = static_cast<std::uint8_t>(height);
        jpeg[*at + 7] = static_cast<std::uint8_t>(width >> 8);
        jpeg[*at + 8] = static_cast<std::uint8_t>(width);
        return jpeg;
    }
    throw std::runtime_error("no frame header");
}

ByteKit::Bytes withExifThumbnail(const ByteKit::Bytes& jpeg, const ByteKit::Bytes& thumbnail) {
    // "Exif", then a little-endian TIFF structure: an empty first directory, and a second one pointing at the
    // thumbnail right after it.
    ByteKit::Bytes tiff{'I', 'I', 42, 0, 8, 0, 0, 0, 0, 0, 14, 0, 0, 0, 2, 0};
    // In the 16 bytes so far, the header points to offset 8, where a directory of 0 entries names
    // 14 as the next one, and that one announces 2 entries. Each entry is a tag, type 4 (a 32-bit
    // number), a count of 1 and the value.
    TestSupport::appendNumber(tiff, 0x0201, 2); // JPEGInterchangeFormat
    TestSupport::appendNumber(tiff, 4, 2);
    TestSupport::appendNumber(tiff, 1, 4);
    // Counted from the start of the TIFF structure: 14 + 2 + 24 + 4 = 44, just behind this
    // directory and its closing offset. Another entry would move it by 12.
    TestSupport::appendNumber(tiff, 14 + 2 + 2 * 12 + 4, 4);
    TestSupport::appendNumber(tiff, 0x0202, 2); // JPEGInterchangeFormatLength
    TestSupport::appendNumber(tiff, 4, 2);
    TestSupport::appendNumber(tiff, 1, 4);
    TestSupport::appendNumber(tiff, static_cast<std::uint32_t>(thumbnail.size()), 4);
    // A next offset of 0 ends the chain of directories.
    TestSupport::appendNumber(tiff, 0, 4);
    tiff.insert(tiff.end(), thumbnail.begin(), thumbnail.end());
    // Counts the length field and the 6 bytes of "Exif" with its two zeros, but not the marker.
    // The field has 16 bits, which leaves room for a thumbnail of 65535 - 52 = 65483 bytes.
    const std::size_t length = 2 + 6 + tiff.size();
    if (length > 0xFFFF) throw std::logic_error("thumbnail too large for one segment");
    ByteKit::Bytes segment{0xFF, 0xE1, static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length),
                           'E', 'x', 'i', 'f', 0, 0};
    segment.insert(segment.end(), tiff.begin(), tiff.end());
    // The new segment goes right behind the start marker, ahead of the segments the JPEG already
    // has.
    ByteKit::Bytes result(jpeg.begin(), jpeg.begin() + 2);
    result.insert(result.end(), segment.begin(), segment.end());
    result.insert(result.end(), jpeg.begin() + 2, jpeg.end());
    return result;
}

ByteKit::Bytes withStrayBytesBefore(ByteKit::Bytes jpeg, std::uint8_t marker, std::size_t count) {
    const auto at = segmentOffset(jpeg, marker);
    if (!at) throw std::runtime_error("no such segment");
    // headerSegments stops at these zeros, so the segment behind them can no longer be found by
    // the helpers here; other changes to it have to come first.
    jpeg.insert(jpeg.begin() + static_cast<std::ptrdiff_t>(*at), count, 0);
    return jpeg;
}

SelvoKit::Image filled(int width, int height, const Colour& colour) {
    SelvoKit::Image image(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            for (int i = 0; i < 4; ++i) image.row(y)[x * 4 + i] = static_cast<std::uint8_t>(colour[i]);
        }
    }
    return image;
}

ByteKit::Bytes png(const SelvoKit::Image& image) {
    png_image description{};
    description.version = PNG_IMAGE_VERSION;
    description.width = static_cast<png_uint_32>(image.width());
    description.height = static_cast<png_uint_32>(image.height());
    description.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    const auto stride = static_cast<png_int_32>(image.bytesPerRow());
    // Without a buffer this call only works out the size needed; the second call does the writing.
    if (!png_image_write_to_memory(&description, nullptr, &size, 0, image.pixels(), stride, nullptr))
        throw std::runtime_error("PNG encoding failed");
    ByteKit::Bytes bytes(size);
    if (!png_image_write_to_memory(&description, bytes.data(), &size, 0, image.pixels(), stride, nullptr))
        throw std::runtime_error("PNG encoding failed");
    // The second call sets size to the number of bytes really written.
    bytes.resize(size);
    return bytes;
}

void writeTIFF(const std::filesystem::path& file, const SelvoKit::Image& image) {
    TIFF* tiff = TIFFOpen(file.c_str(), "w");
    if (!tiff) throw std::runtime_error("cannot write " + file.string());
    // Declares the fourth sample as alpha that is not premultiplied into the colours; the pixel
    // bytes themselves are written unchanged.
    const std::uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, image.width());
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, image.height());
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 4);
    TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, extra);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 16);
    for (int y = 0; y < image.height(); ++y) {
        // The rows go in from top to bottom because LZW data within a strip can only be written in
        // sequence. libtiff takes a non-const pointer, hence the cast.
        TIFFWriteScanline(tiff, const_cast<std::uint8_t*>(image.row(y)), static_cast<std::uint32_t>(y), 0);
    }
    TIFFClose(tiff);
}

// The directory says nothing of the embedded pictures, so a reader has to search the bytes for
// them. Pictures must be sorted by offset, and the first cannot start before byte 50, where header
// and directory end.
ByteKit::Bytes rawLike(const std::vector<Embedded>& pictures, std::size_t totalSize, int orientation) {
    ByteKit::Bytes bytes{'I', 'I', 42, 0, 8, 0, 0, 0, 3, 0};
    const auto entry = [&](std::uint16_t tag, std::uint16_t value) { // one SHORT each
        bytes.insert(bytes.end(), {static_cast<std::uint8_t>(tag), static_cast<std::uint8_t>(tag >> 8), 3, 0, 1, 0, 0, 0,
                                   static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8), 0, 0});
    };
    entry(0x0100, 4000); // ImageWidth
    entry(0x0101, 3000); // ImageLength
    entry(0x0112, static_cast<std::uint16_t>(orientation));
    bytes.insert(bytes.end(), {0, 0, 0, 0}); // no further directory
    // A fixed start value gives the same noise on each run.
    std::uint32_t state = 12345;
    const auto fillTo = [&](std::size_t end) {
        while (bytes.size() < end) { // 14-bit little-endian samples
            state = state * 1103515245u + 12345u;
            // With 14 bits the high byte is at most 0x3F, so within a gap a 0xFF is never followed
            // by 0xD8 and the noise cannot pass for the start of a JPEG.
            const auto sample = static_cast<std::uint16_t>((state >> 16) & 0x3FFF);
            bytes.push_back(static_cast<std::uint8_t>(sample));
            // A gap of odd length ends after a low byte, so the next picture still starts exactly
            // at its offset.
            if (bytes.size() < end) bytes.push_back(static_cast<std::uint8_t>(sample >> 8));
        }
    };
    for (const auto& picture : pictures) {
        if (picture.offset < bytes.size()) throw std::logic_error("embedded pictures overlap");
        fillTo(picture.offset);
        bytes.insert(bytes.end(), picture.jpeg.begin(), picture.jpeg.end());
    }
    // Adds nothing when the pictures already reach past totalSize, and the result is then longer
    // than asked.
    fillTo(totalSize);
    return bytes;
}

// Returns false and leaves the file untouched where exiftool is not installed, so the caller has
// to check the result. The -n option makes the orientation a plain number, and -overwrite_original
// keeps a backup copy from appearing beside the file.
bool setOrientation(const std::filesystem::path& file, int orientation) {
    if (!TestSupport::hasProgram("exiftool")) return false;
    TestSupport::runChecked(
        {"exiftool", "-q", "-n", "-overwrite_original", "-Orientation=" + std::to_string(orientation), file.string()});
    return true;
}

std::string text(const ByteKit::Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

} // namespace Pictures
