#include "SelvoKit/ExifReader.h"

#include "MediaKit/Exiv2Setup.h"
#include "SelvoKit/ExivSourceIo.h"

// Exiv2 0.27 hands out its objects in std::auto_ptr.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

#include <cmath>

namespace SelvoKit::ExifReader {
namespace {

bool isInteger(Exiv2::TypeId type) {
    switch (type) {
    case Exiv2::unsignedByte:
    case Exiv2::unsignedShort:
    case Exiv2::unsignedLong:
    case Exiv2::signedByte:
    case Exiv2::signedShort:
    case Exiv2::signedLong: return true;
    default: return false;
    }
}

// Stores the value under `name` as its EXIF type gives it; nothing for types the readers have no use for,
// and for a ratio with a zero denominator, which is no number.
void take(const Exiv2::ExifData& data, const char* key, PropertyDictionary& into, const char* name,
          bool asList = false) {
    const auto found = data.findKey(Exiv2::ExifKey(key));
    if (found == data.end()) return;
    const Exiv2::Value& value = found->value();
    const Exiv2::TypeId type = value.typeId();
    if (type == Exiv2::asciiString) {
        into.insert_or_assign(name, value.toString());
    } else if (isInteger(type) && asList) {
        std::vector<std::int64_t> numbers;
        for (long i = 0; i < value.count(); ++i) numbers.push_back(value.toLong(i));
        into.insert_or_assign(name, std::move(numbers));
    } else if (isInteger(type) && value.count() > 0) {
        into.insert_or_assign(name, static_cast<std::int64_t>(value.toLong(0)));
    } else if ((type == Exiv2::unsignedRational || type == Exiv2::signedRational) && value.count() > 0) {
        const auto [numerator, denominator] = value.toRational(0);
        if (denominator != 0) into.insert_or_assign(name, static_cast<double>(numerator) / denominator);
    } else if ((type == Exiv2::tiffFloat || type == Exiv2::tiffDouble) && value.count() > 0) {
        if (const double real = value.toFloat(0); std::isfinite(real)) into.insert_or_assign(name, real);
    }
}

PhotoProperties properties(const Exiv2::ExifData& data) {
    PhotoProperties result;
    take(data, "Exif.Photo.DateTimeOriginal", result.exif, "DateTimeOriginal");
    take(data, "Exif.Photo.OffsetTimeOriginal", result.exif, "OffsetTimeOriginal");
    take(data, "Exif.Photo.SubSecTimeOriginal", result.exif, "SubsecTimeOriginal");
    take(data, "Exif.Photo.ExposureTime", result.exif, "ExposureTime");
    take(data, "Exif.Photo.FNumber", result.exif, "FNumber");
    take(data, "Exif.Photo.ISOSpeedRatings", result.exif, "ISOSpeedRatings", true);
    take(data, "Exif.Photo.FocalLength", result.exif, "FocalLength");
    take(data, "Exif.Photo.LensModel", result.exif, "LensModel");
    take(data, "Exif.Image.Make", result.tiff, "Make");
    take(data, "Exif.Image.Model", result.tiff, "Model");
    // The lens as the maker's notes name it, for cameras that leave the Exif lens model out.
    for (const char* key : {"Exif.Canon.LensModel", "Exif.OlympusEq.LensModel", "Exif.Panasonic.LensType"}) {
        take(data, key, result.exifAux, "LensModel");
        if (result.exifAux.contains("LensModel")) break;
    }
    const auto orientation = data.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
    if (orientation != data.end() && orientation->count() > 0 && isInteger(orientation->typeId()))
        result.orientation = orientation->toLong(0);
    return result;
}

} // namespace

std::optional<PhotoProperties> read(const ByteKit::ByteSource& source) {
    MediaKit::prepareExiv2();
    try {
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(Exiv2::BasicIo::AutoPtr(new ExivSourceIo(source)));
        if (!image.get()) return std::nullopt;
        image->readMetadata();
        return properties(image->exifData());
    } catch (...) { // damaged files, failed reads, memory that cannot be had
        return std::nullopt;
    }
}

} // namespace SelvoKit::ExifReader

#pragma GCC diagnostic pop
