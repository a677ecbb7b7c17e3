#include "SelvoKit/ExifReader.h"

#include "MediaKit/Exiv2Setup.h"
#include "SelvoKit/ExifBlocks.h"
#include "SelvoKit/ExivSourceIo.h"

// Exiv2 0.27 hands out its objects in std::auto_ptr.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

#include <cmath>
#include <tuple>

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

// A ratio as a real number; nothing for a zero denominator, which is no number. Unsigned ratios stay unsigned:
// cameras write numerators and denominators above 2^31.
std::optional<double> ratio(const Exiv2::Value& value) {
    double numerator = 0, denominator = 0;
    if (const auto* unsignedRatios = dynamic_cast<const Exiv2::URationalValue*>(&value)) {
        std::tie(numerator, denominator) = unsignedRatios->value_.front();
    } else {
        std::tie(numerator, denominator) = value.toRational(0);
    }
    if (denominator == 0) return std::nullopt;
    return numerator / denominator;
}

// Stores the value under `key` as `name`, as its EXIF type gives it; nothing for types the readers have no use for.
void takeValue(const Exiv2::ExifData& data, const char* key, PropertyDictionary& into, const char* name, bool asList) {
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
        if (const auto real = ratio(value)) into.insert_or_assign(name, *real);
    } else if ((type == Exiv2::tiffFloat || type == Exiv2::tiffDouble) && value.count() > 0) {
        if (const double real = value.toFloat(0); std::isfinite(real)) into.insert_or_assign(name, real);
    }
}

// The value of the first of `keys` that gives one.
void take(const Exiv2::ExifData& data, std::initializer_list<const char*> keys, PropertyDictionary& into,
          const char* name, bool asList = false) {
    for (const char* key : keys) {
        takeValue(data, key, into, name, asList);
        if (into.contains(name)) return;
    }
}

PhotoProperties properties(const Exiv2::ExifData& data) {
    PhotoProperties result;
    // The capture time where TIFF/EP puts it too, in IFD0 (Leica's DNG files among others).
    take(data, {"Exif.Photo.DateTimeOriginal", "Exif.Image.DateTimeOriginal"}, result.exif, "DateTimeOriginal");
    take(data, {"Exif.Photo.OffsetTimeOriginal", "Exif.Image.0x9011"}, result.exif, "OffsetTimeOriginal");
    take(data, {"Exif.Photo.SubSecTimeOriginal", "Exif.Image.0x9291"}, result.exif, "SubsecTimeOriginal");
    take(data, {"Exif.Photo.ExposureTime"}, result.exif, "ExposureTime");
    take(data, {"Exif.Photo.FNumber"}, result.exif, "FNumber");
    take(data, {"Exif.Photo.ISOSpeedRatings"}, result.exif, "ISOSpeedRatings", true);
    take(data, {"Exif.Photo.FocalLength"}, result.exif, "FocalLength");
    take(data, {"Exif.Photo.LensModel"}, result.exif, "LensModel");
    take(data, {"Exif.Image.Make"}, result.tiff, "Make");
    take(data, {"Exif.Image.Model"}, result.tiff, "Model");
    // The lens as the maker's notes name it, for cameras that leave the Exif lens model out.
    take(data, {"Exif.Canon.LensModel", "Exif.OlympusEq.LensModel", "Exif.Panasonic.LensType"}, result.exifAux,
         "LensModel");
    const auto orientation = data.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
    if (orientation != data.end() && orientation->count() > 0 && isInteger(orientation->typeId()))
        result.orientation = orientation->toLong(0);
    return result;
}

// One Exif block decoded alone, its directory re-keyed to the Exif group when it holds the Exif directory.
Exiv2::ExifData decoded(const ExifBlocks::Block& block) {
    Exiv2::ExifData data;
    if (block.tiff.size() < 8) return data;
    try {
        Exiv2::ExifParser::decode(data, block.tiff.data(), static_cast<std::uint32_t>(block.tiff.size()));
    } catch (...) { // damaged: what was decoded stays
    }
    if (block.root == ExifBlocks::Root::image) return data;
    Exiv2::ExifData photo;
    for (const auto& datum : data) {
        if (datum.groupName() == "Image") photo.add(Exiv2::ExifKey(datum.tag(), "Photo"), &datum.value());
    }
    return photo;
}

// What the container parse decoded before it failed, with what the file's Exif blocks add to it.
std::optional<PhotoProperties> salvaged(const ByteKit::ByteSource& source, Exiv2::ExifData data) {
    for (const auto& block : ExifBlocks::isoMedia(source)) {
        for (const auto& datum : decoded(block)) {
            if (data.findKey(Exiv2::ExifKey(datum.key())) == data.end()) data.add(datum);
        }
    }
    if (data.empty()) return std::nullopt;
    return properties(data);
}

} // namespace

std::optional<PhotoProperties> read(const ByteKit::ByteSource& source) {
    MediaKit::prepareExiv2();
    try {
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(Exiv2::BasicIo::AutoPtr(new ExivSourceIo(source)));
        if (!image.get()) return std::nullopt;
        try {
            image->readMetadata();
        } catch (...) { // damaged or cut short, or a part the library refuses (an ICC profile, a box)
            return salvaged(source, image->exifData());
        }
        return properties(image->exifData());
    } catch (...) { // failed reads, memory that cannot be had
        return std::nullopt;
    }
}

} // namespace SelvoKit::ExifReader

#pragma GCC diagnostic pop
