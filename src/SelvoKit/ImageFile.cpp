/*
 * Turns a photo file into an upright bitmap. The file's extension decides whether it goes to the
 * RAW decoder; otherwise its first bytes choose the decoder, and the EXIF orientation is applied
 * afterwards, except for HEIF. Exceptions from reading or allocating end in the outer function as
 * an absent picture.
 */
#include "SelvoKit/ImageFile.h"

#include "ByteKit/FileSource.h"
#include "SelvoKit/DecodeBudget.h"
#include "SelvoKit/ExifReader.h"
#include "SelvoKit/HEIFDecoder.h"
#include "SelvoKit/ImageSize.h"
#include "SelvoKit/JPEGDecoder.h"
#include "SelvoKit/Orientation.h"
#include "SelvoKit/PhotoExtensions.h"
#include "SelvoKit/PNGDecoder.h"
#include "SelvoKit/PixelLimit.h"
#include "SelvoKit/RAWDecoder.h"
#include "SelvoKit/TIFFDecoder.h"

#include <exception>

namespace SelvoKit::ImageFile {
namespace {

ByteKit::Bytes wholeFile(const ByteKit::ByteSource& source) {
    // An oversized file yields no bytes, which the JPEG decoder turns down as an unreadable
    // header.
    if (source.size() > maxWholeReadBytes) return {};
    return source.read(0, static_cast<std::size_t>(source.size()));
}

// The picture as stored; HEIF pictures come out with their rotation and mirroring applied.
std::optional<Image> decodeStored(const ByteKit::ByteSource& source, ImageSize::Format format, int maxPixels) {
    switch (format) {
    case ImageSize::Format::jpeg: return decodeJPEG(wholeFile(source), maxPixels);
    case ImageSize::Format::png: return decodePNG(source, maxPixels);
    case ImageSize::Format::tiff: return decodeTIFF(source, maxPixels);
    case ImageSize::Format::heif: return decodeHEIF(source, maxPixels);
    }
    return std::nullopt;
}

std::optional<Image> decodeRendered(const ByteKit::ByteSource& source, int maxPixels) {
    const auto format = ImageSize::renderedFormat(source);
    if (!format) return std::nullopt;
    auto image = decodeStored(source, *format, maxPixels);
    // A HEIF file's EXIF orientation only restates the rotation its decoder has applied.
    if (!image || *format == ImageSize::Format::heif) return image;
    const int turn = orientation(source);
    // Orientation 1 is already upright, so no second buffer is needed.
    if (turn == 1) return image;
    return uprightWithinBudget(*image, turn);
}

} // namespace

std::optional<Image> decode(const std::filesystem::path& file, int maxPixels) {
    try {
        const ByteKit::FileSource source(file.string());
        // The extension is asked first because many RAW formats are TIFF containers, whose first
        // bytes would announce a plain TIFF.
        if (ShotScanner::rawExtensions().contains(ShotScanner::extensionKey(file))) return decodeRAW(source, maxPixels);
        return decodeRendered(source, maxPixels);
    } catch (const std::exception&) { // unreadable file, or memory that cannot be had
        return std::nullopt;
    }
}

std::optional<Image> uprightWithinBudget(const Image& image, int orientation) {
    // Turning keeps the pixel count, so the copy needs as many bytes as the original. `room` is
    // held while the copy is made.
    const auto room = DecodeBudget::shared().reserve(image.byteSize());
    if (!room) return std::nullopt;
    return uprightCopy(image, orientation);
}

int orientation(const ByteKit::ByteSource& source) {
    const auto properties = ExifReader::read(source);
    const std::int64_t value = properties ? properties->orientation.value_or(1) : 1;
    // The range is checked before narrowing to int: 6 stays 6, while 0 and 9 both become 1.
    return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
}

} // namespace SelvoKit::ImageFile
