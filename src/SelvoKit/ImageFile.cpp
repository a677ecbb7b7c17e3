#include "SelvoKit/ImageFile.h"

#include "ByteKit/FileSource.h"
#include "SelvoKit/HEIFDecoder.h"
#include "SelvoKit/ImageSize.h"
#include "SelvoKit/JPEGDecoder.h"
#include "SelvoKit/PNGDecoder.h"
#include "SelvoKit/PixelLimit.h"
#include "SelvoKit/RAWDecoder.h"
#include "SelvoKit/ShotScanner.h"
#include "SelvoKit/TIFFDecoder.h"

#include <exception>

namespace SelvoKit::ImageFile {
namespace {

ByteKit::Bytes wholeFile(const ByteKit::ByteSource& source) {
    if (source.size() > maxWholeReadBytes) return {};
    return source.read(0, static_cast<std::size_t>(source.size()));
}

std::optional<Image> decodeRendered(const ByteKit::ByteSource& source, int maxPixels) {
    const auto format = ImageSize::renderedFormat(source);
    if (!format) return std::nullopt;
    switch (*format) {
    case ImageSize::Format::jpeg: return decodeJPEG(wholeFile(source), maxPixels);
    case ImageSize::Format::png: return decodePNG(wholeFile(source), maxPixels);
    case ImageSize::Format::tiff: return decodeTIFF(source, maxPixels);
    case ImageSize::Format::heif: return decodeHEIF(source, maxPixels);
    }
    return std::nullopt;
}

} // namespace

std::optional<Image> decode(const std::filesystem::path& file, int maxPixels) {
    try {
        const ByteKit::FileSource source(file.string());
        if (ShotScanner::rawExtensions().contains(ShotScanner::extensionKey(file))) return decodeRAW(source, maxPixels);
        return decodeRendered(source, maxPixels);
    } catch (const std::exception&) { // unreadable file, or memory that cannot be had
        return std::nullopt;
    }
}

} // namespace SelvoKit::ImageFile
