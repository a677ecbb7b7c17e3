#include "SelvoKit/ExifReader.h"

#include "ImageFixtures.h"

#include "ByteKit/MemorySource.h"
#include "SelvoKit/ShotScanner.h"
#include "support/ByteFields.h"
#include "support/Files.h"
#include "support/Program.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using TestSupport::putNumber;

// A little-endian TIFF whose directories and values all lie far past its start, as in RAW files whose
// picture data comes first: IFD0 (Make, Model, Orientation, a link to the Exif directory) at 600,000 and
// the Exif directory (FNumber) at 900,000.
ByteKit::Bytes tiffWithDistantDirectories() {
    ByteKit::Bytes bytes(1'000'000, 0xAB);
    bytes[0] = 'I';
    bytes[1] = 'I';
    putNumber(bytes, 2, 42, 2);
    putNumber(bytes, 4, 600'000, 4);

    const auto entry = [&](std::size_t at, std::uint16_t tag, std::uint16_t type, std::uint32_t count,
                           std::uint32_t value) {
        putNumber(bytes, at, tag, 2);
        putNumber(bytes, at + 2, type, 2);
        putNumber(bytes, at + 4, count, 4);
        putNumber(bytes, at + 8, value, 4);
    };
    const auto text = [&](std::size_t at, const std::string& value) {
        std::copy(value.begin(), value.end(), bytes.begin() + static_cast<long>(at));
        bytes[at + value.size()] = 0;
    };
    putNumber(bytes, 600'000, 4, 2);
    entry(600'002, 0x010F, 2, 6, 700'000);  // Make
    entry(600'014, 0x0110, 2, 13, 800'000); // Model
    entry(600'026, 0x0112, 3, 1, 6);        // Orientation
    entry(600'038, 0x8769, 4, 1, 900'000);  // Exif directory
    putNumber(bytes, 600'050, 0, 4);
    text(700'000, "Canon");
    text(800'000, "Canon EOS R5");

    putNumber(bytes, 900'000, 1, 2);
    entry(900'002, 0x829D, 5, 1, 950'000); // FNumber
    putNumber(bytes, 900'014, 0, 4);
    putNumber(bytes, 950'000, 28, 4);
    putNumber(bytes, 950'004, 10, 4);
    return bytes;
}

std::optional<SelvoKit::PhotoProperties> readBytes(const ImageFixtures::Bytes& bytes) {
    return SelvoKit::ExifReader::read(ByteKit::MemorySource(bytes));
}

ImageFixtures::Bytes cut(const ImageFixtures::Bytes& bytes, std::size_t keep) {
    return ImageFixtures::Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min(keep, bytes.size())));
}

// The details exiftool writes into every salvaged photo below, and what reading them must give.
const std::vector<std::string> shotTags{"-DateTimeOriginal=2024:05:01 10:11:12", "-ExposureTime=1/250",
                                        "-FNumber=2.8", "-ISO=400", "-FocalLength=85"};

void expectShotDetails(const std::optional<SelvoKit::PhotoProperties>& properties, const std::string& make,
                       const std::string& model) {
    ASSERT_TRUE(properties);
    EXPECT_EQ(properties->tiff.at("Make"), SelvoKit::PropertyValue(make));
    EXPECT_EQ(properties->tiff.at("Model"), SelvoKit::PropertyValue(model));
    EXPECT_EQ(properties->orientation, 6);
    EXPECT_EQ(properties->exif.at("DateTimeOriginal"), SelvoKit::PropertyValue("2024:05:01 10:11:12"));
    EXPECT_EQ(SelvoKit::ShotScanner::exposure(properties->exif), "1/250 s · f/2.8 · ISO 400 · 85 mm");
}

// An ICC profile whose header claims 4 bytes fewer than it holds: the metadata library refuses such a
// profile, and with it the whole file.
ImageFixtures::Bytes paddedICCProfile() {
    ImageFixtures::Bytes profile(136, 0);
    profile[3] = 132;
    const std::string fields = "mntrRGB XYZ ";
    std::copy(fields.begin(), fields.end(), profile.begin() + 12);
    const std::string signature = "acsp";
    std::copy(signature.begin(), signature.end(), profile.begin() + 36);
    return profile;
}

// A phone's HEIC photo: encoded by heif-enc from a JPEG carrying that profile, its Exif item added by
// exiftool ahead of the picture data.
ImageFixtures::Bytes phoneHEIC(const TestSupport::TempDir& folder) {
    auto jpeg = ImageFixtures::jpeg(320, 240);
    const auto profile = paddedICCProfile();
    ImageFixtures::Bytes segment{0xFF, 0xE2, 0, static_cast<std::uint8_t>(2 + 14 + profile.size())};
    const std::string name = "ICC_PROFILE";
    segment.insert(segment.end(), name.begin(), name.end());
    segment.insert(segment.end(), {0, 1, 1});
    segment.insert(segment.end(), profile.begin(), profile.end());
    jpeg.insert(jpeg.begin() + 2, segment.begin(), segment.end());
    TestSupport::writeFile(folder / "in.jpg", jpeg);
    const auto encoded = TestSupport::runProgram(
        {"heif-enc", "-q", "90", "-o", (folder / "photo.heic").string(), (folder / "in.jpg").string()});
    EXPECT_EQ(encoded.exitCode, 0) << encoded.errors;
    std::vector<std::string> tags{(folder / "photo.heic").string(), "-Make=samsung", "-Model=SM-S918B",
                                  "-Orientation#=6"};
    tags.insert(tags.end(), shotTags.begin(), shotTags.end());
    ImageFixtures::writeTags({tags});
    return TestSupport::fileBytes(folder / "photo.heic");
}

// A file's bytes, and what makes them worth a case.
struct NamedFile {
    std::string what;
    ImageFixtures::Bytes bytes;
};

// A TIFF structure written by exiftool, as a CMT box holds it.
ImageFixtures::Bytes tiffBlock(const TestSupport::TempDir& folder, const std::string& name,
                               std::vector<std::string> tags) {
    const auto file = folder / name;
    ImageFixtures::writeTIFF(file, 4, 4);
    tags.insert(tags.begin(), file.string());
    ImageFixtures::writeTags({tags});
    return TestSupport::fileBytes(file);
}

} // namespace

TEST(ExifReader, ReadsTIFFDirectoriesWhereverTheyLie) {
    const auto properties = SelvoKit::ExifReader::read(ByteKit::MemorySource(tiffWithDistantDirectories()));
    ASSERT_TRUE(properties);
    EXPECT_EQ(properties->tiff.at("Make"), SelvoKit::PropertyValue("Canon"));
    EXPECT_EQ(properties->tiff.at("Model"), SelvoKit::PropertyValue("Canon EOS R5"));
    EXPECT_EQ(properties->orientation, 6);
    EXPECT_EQ(properties->exif.at("FNumber"), SelvoKit::PropertyValue(2.8));
}

TEST(ExifReader, GivesNothingForUnknownOrDamagedData) {
    auto looping = tiffWithDistantDirectories();
    putNumber(looping, 600'050, 600'000, 4); // IFD0's next directory is itself
    for (const auto& bytes : {ByteKit::Bytes(), ByteKit::Bytes(4000, 'x'), ByteKit::Bytes{'I', 'I', 42, 0}}) {
        EXPECT_EQ(SelvoKit::ExifReader::read(ByteKit::MemorySource(bytes)), std::nullopt);
    }
    // A directory chain that loops ends: what is read of it, or nothing.
    const auto properties = SelvoKit::ExifReader::read(ByteKit::MemorySource(looping));
    EXPECT_EQ(properties ? properties->orientation : 6, 6);
}

TEST(ExifReader, ReadsUnsignedRatiosAboveTwoToThe31) {
    // As Fuji's S2 Pro writes them: 1/17 s, f/4.2 and 1.6 mm in numerators and denominators past 2^31.
    TestSupport::TempDir folder;
    const auto file = folder / "DSCF0001.JPG";
    TestSupport::writeFile(file, ImageFixtures::jpeg(16, 12));
    ImageFixtures::writeTags({{file.string(), "-Make=FUJIFILM", "-Model=FinePixS2Pro",
                               "-ExposureTime#=167772160/2886533120", "-FNumber#=2818572288/671088640",
                               "-ISO=400", "-FocalLength#=2685337600/1677721600"}});
    const auto properties = readBytes(TestSupport::fileBytes(file));
    ASSERT_TRUE(properties);
    EXPECT_DOUBLE_EQ(std::get<double>(properties->exif.at("ExposureTime")), 167772160.0 / 2886533120.0);
    EXPECT_DOUBLE_EQ(std::get<double>(properties->exif.at("FNumber")), 4.2);
    EXPECT_DOUBLE_EQ(std::get<double>(properties->exif.at("FocalLength")), 2685337600.0 / 1677721600.0);
    EXPECT_EQ(SelvoKit::ShotScanner::exposure(properties->exif), "1/17 s · f/4.2 · ISO 400 · 2 mm");
}

TEST(ExifReader, KeepsWhatWasDecodedBeforeTheFileBreaks) {
    // The Exif segment is whole; the file ends inside the next segment.
    TestSupport::TempDir folder;
    const auto file = folder / "cut.jpg";
    TestSupport::writeFile(file, ImageFixtures::jpeg(64, 48));
    std::vector<std::string> tags{file.string(), "-Make=Canon", "-Model=Canon EOS R5", "-Orientation#=6"};
    tags.insert(tags.end(), shotTags.begin(), shotTags.end());
    ImageFixtures::writeTags({tags});
    const auto bytes = TestSupport::fileBytes(file);
    const std::uint8_t tablesMarker[] = {0xFF, 0xDB};
    const auto tables = std::search(bytes.begin(), bytes.end(), std::begin(tablesMarker), std::end(tablesMarker));
    ASSERT_NE(tables, bytes.end());
    expectShotDetails(readBytes(cut(bytes, static_cast<std::size_t>(tables - bytes.begin()) + 20)), "Canon",
                      "Canon EOS R5");
}

TEST(ExifReader, TakesAHEIFFilesExifItemWhenTheContainerFails) {
    TestSupport::TempDir folder;
    const auto heic = phoneHEIC(folder);
    const NamedFile cases[] = {
        {"with a profile the library refuses", heic},
        {"cut short by 2 KB", cut(heic, heic.size() - 2048)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        expectShotDetails(readBytes(c.bytes), "samsung", "SM-S918B");
    }
}

TEST(ExifReader, TakesACR3FilesCMTBoxesWhenTheContainerFails) {
    TestSupport::TempDir folder;
    const auto imageTags = tiffBlock(folder, "cmt1.tif", {"-Make=Canon", "-Model=Canon EOS R5", "-Orientation#=6"});
    // CMT2 holds the Exif directory's tags as a TIFF structure's first directory.
    std::vector<std::string> exifTags{"-IFD0:LensModel=RF24-70mm F2.8 L IS USM"};
    for (const auto& tag : shotTags) exifTags.push_back("-IFD0:" + tag.substr(1));
    const auto photoTags = tiffBlock(folder, "cmt2.tif", exifTags);
    const auto cr3 = ImageFixtures::cr3Like(imageTags, photoTags, 40'000, 200'000);
    const std::string thumbnail = "THMB";
    const auto inThumbnail = std::search(cr3.begin(), cr3.end(), thumbnail.begin(), thumbnail.end()) - cr3.begin() + 100;
    const NamedFile cases[] = {
        {"whole", cr3},
        {"cut short by 4 KB", cut(cr3, cr3.size() - 4096)},
        {"its first 64 KiB", cut(cr3, 64 * 1024)},
        {"cut inside its movie box", cut(cr3, static_cast<std::size_t>(inThumbnail))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto properties = readBytes(c.bytes);
        expectShotDetails(properties, "Canon", "Canon EOS R5");
        if (properties) {
            EXPECT_EQ(properties->exif.at("LensModel"), SelvoKit::PropertyValue("RF24-70mm F2.8 L IS USM"));
        }
    }
}
