/*
 * Copies a RAW file's capture details into a JPEG picture through Exiv2, working in memory and
 * leaving the picture data as it is. The JPEG's own Exif tags are the base: the listed tags are
 * laid over them, then capture times that the RAW file keeps only in IFD0, then its GPS tags, and
 * last the picture's own pixel size. An Exiv2 error, or a RAW file with no tag from either table,
 * gives no result, so a caller can go on with the JPEG it already has.
 */
#include "MediaKit/Exiv2Setup.h"
#include "MediaKit/JPEGRepair.h"
#include "MediaKit/RAWPreviewExtraction.h"

#include <exiv2/exiv2.hpp>

#include <array>
#include <string_view>
#include <utility>

namespace MediaKit::RAWPreview {
namespace {

// The capture details carried over. Tags that point into the RAW file (strip and tile offsets, sub-images,
// maker notes, the RAW's own thumbnail) are left out on purpose.
constexpr std::array<std::string_view, 62> copiedKeys{
    "Exif.Image.ImageDescription",      "Exif.Image.Make",
    "Exif.Image.Model",                 "Exif.Image.Orientation",
    "Exif.Image.Software",              "Exif.Image.DateTime",
    "Exif.Image.Artist",                "Exif.Image.Copyright",
    "Exif.Image.DateTimeOriginal",      "Exif.Photo.ExposureTime",
    "Exif.Photo.FNumber",               "Exif.Photo.ExposureProgram",
    "Exif.Photo.ISOSpeedRatings",       "Exif.Photo.SensitivityType",
    "Exif.Photo.RecommendedExposureIndex", "Exif.Photo.ExifVersion",
    "Exif.Photo.DateTimeOriginal",      "Exif.Photo.DateTimeDigitized",
    "Exif.Photo.OffsetTime",            "Exif.Photo.OffsetTimeOriginal",
    "Exif.Photo.OffsetTimeDigitized",   "Exif.Photo.ShutterSpeedValue",
    "Exif.Photo.ApertureValue",         "Exif.Photo.BrightnessValue",
    "Exif.Photo.ExposureBiasValue",     "Exif.Photo.MaxApertureValue",
    "Exif.Photo.SubjectDistance",       "Exif.Photo.MeteringMode",
    "Exif.Photo.LightSource",           "Exif.Photo.Flash",
    "Exif.Photo.FocalLength",           "Exif.Photo.SubSecTime",
    "Exif.Photo.SubSecTimeOriginal",    "Exif.Photo.SubSecTimeDigitized",
    "Exif.Photo.ExposureMode",          "Exif.Photo.WhiteBalance",
    "Exif.Photo.DigitalZoomRatio",      "Exif.Photo.FocalLengthIn35mmFilm",
    "Exif.Photo.SceneCaptureType",      "Exif.Photo.GainControl",
    "Exif.Photo.Contrast",              "Exif.Photo.Saturation",
    "Exif.Photo.Sharpness",             "Exif.Photo.SubjectDistanceRange",
    "Exif.Photo.ImageUniqueID",         "Exif.Photo.CameraOwnerName",
    "Exif.Photo.BodySerialNumber",      "Exif.Photo.LensSpecification",
    "Exif.Photo.LensMake",              "Exif.Photo.LensModel",
    "Exif.Photo.LensSerialNumber",      "Exif.Photo.SceneType",
    "Exif.Photo.SensingMethod",         "Exif.Photo.CustomRendered",
    "Exif.Photo.ExposureIndex",         "Exif.Photo.StandardOutputSensitivity",
    "Exif.Photo.ISOSpeed",              "Exif.Photo.FlashEnergy",
    "Exif.Photo.SubjectArea",           "Exif.Photo.SubjectLocation",
    "Exif.Photo.Temperature",           "Exif.Photo.Humidity",
};

// The capture time as TIFF/EP keeps it in IFD0 (Leica's DNG files among others), and where a JPEG keeps it.
constexpr std::array<std::pair<std::string_view, std::string_view>, 3> captureTimeKeys{{
    {"Exif.Image.DateTimeOriginal", "Exif.Photo.DateTimeOriginal"},
    {"Exif.Image.0x9291", "Exif.Photo.SubSecTimeOriginal"},
    {"Exif.Image.0x9011", "Exif.Photo.OffsetTimeOriginal"},
}};

} // namespace

std::optional<ByteKit::Bytes> copyingDetails(std::span<const std::uint8_t> raw, std::span<const std::uint8_t> jpeg) {
    prepareExiv2();
    const auto header = JPEGRepair::parseHeader(jpeg);
    // The size has to come from the JPEG's own frame header, because the pixel-size tags written
    // at the end describe this picture and not the RAW image. Without it nothing is attempted.
    const auto size = header ? header->dimensions() : std::nullopt;
    if (!size || raw.empty() || jpeg.empty()) return std::nullopt;
    try {
        auto source = Exiv2::ImageFactory::open(raw.data(), static_cast<long>(raw.size()));
        if (!source.get()) return std::nullopt;
        source->readMetadata();
        // A reference into `source`, which therefore has to stay alive until the last loop over
        // `details` is done.
        const Exiv2::ExifData& details = source->exifData();

        auto target = Exiv2::ImageFactory::open(jpeg.data(), static_cast<long>(jpeg.size()));
        if (!target.get() || target->imageType() != Exiv2::ImageType::jpeg) return std::nullopt;
        target->readMetadata();
        // A copy of the JPEG's tags, so those the RAW file does not supply survive. `target`
        // itself is unchanged until setExifData.
        Exiv2::ExifData merged = target->exifData();

        bool copied = false;
        for (const auto key : copiedKeys) {
            const auto found = details.findKey(Exiv2::ExifKey(std::string(key)));
            if (found == details.end()) continue;
            // Indexing adds the tag when the JPEG lacks it and replaces its value otherwise, so
            // the RAW file wins.
            merged[std::string(key)] = found->value();
            copied = true;
        }
        for (const auto& [imageKey, photoKey] : captureTimeKeys) {
            const auto found = details.findKey(Exiv2::ExifKey(std::string(imageKey)));
            // The test looks at the RAW file's tags, not at `merged`: a proper Exif.Photo value
            // was already copied above and is kept, while one that only the JPEG had is replaced.
            // A RAW file with just Exif.Image.DateTimeOriginal thus also fills
            // Exif.Photo.DateTimeOriginal.
            if (found == details.end() || details.findKey(Exiv2::ExifKey(std::string(photoKey))) != details.end())
                continue;
            merged[std::string(photoKey)] = found->value();
            copied = true;
        }
        // Decided before the GPS and size tags are added, so neither of them alone counts as
        // details worth writing.
        if (!copied) return std::nullopt;
        for (const auto& datum : details) {
            // Location tags are taken as a whole group instead of being listed by key.
            if (datum.groupName() == "GPSInfo") merged[datum.key()] = datum.value();
        }
        // Replaces any size the JPEG's tags already gave; the unsigned 32-bit type makes Exiv2
        // store a LONG.
        merged["Exif.Photo.PixelXDimension"] = static_cast<std::uint32_t>(size->width);
        merged["Exif.Photo.PixelYDimension"] = static_cast<std::uint32_t>(size->height);

        target->setExifData(merged);
        // setExifData only changes the image object; this call builds the new JPEG stream in the
        // object's own memory, and the caller's `jpeg` bytes stay as they were.
        target->writeMetadata();
        Exiv2::BasicIo& written = target->io();
        // Reading starts at the current position, so it is set back to the start to get the whole
        // file.
        written.seek(0, Exiv2::BasicIo::beg);
        const Exiv2::DataBuf bytes = written.read(static_cast<long>(written.size()));
        if (bytes.size_ <= 0) return std::nullopt;
        // Copied out because `bytes` frees its buffer on return.
        return ByteKit::Bytes(bytes.pData_, bytes.pData_ + bytes.size_);
    } catch (const Exiv2::AnyError&) {
        return std::nullopt;
    } catch (const std::exception&) {
        // Other standard exceptions, such as running out of memory, also end as no result.
        return std::nullopt;
    }
}

} // namespace MediaKit::RAWPreview
