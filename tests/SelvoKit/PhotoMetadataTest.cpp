/*
 * Checks how ShotScanner turns picture metadata into the fields of a Shot. The first three tests
 * feed tables of values straight to the functions for offsets, dates and exposures. The others
 * write files into a temporary folder, tag them where the case needs it and compare what
 * readDetails returns. Where a RAW file has a JPEG twin, the two carry different values, so the
 * result shows which file a field came from.
 */
#include "SelvoKit/ShotScanner.h"

#include "ImageFixtures.h"

#include "support/Files.h"
#include "support/Program.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>

namespace ShotScanner = SelvoKit::ShotScanner;
using SelvoKit::PropertyDictionary;
using SelvoKit::Shot;
using std::chrono::seconds;

namespace {

// Takes the month from 1 to 12, while tm counts it from 0 and the year from 1900. timegm reads the
// fields as UTC, so expected times do not shift with the TZ variable that the capture date test
// sets.
std::chrono::system_clock::time_point utc(int year, int month, int day, int hour, int minute, int second) {
    std::tm time{};
    time.tm_year = year - 1900;
    time.tm_mon = month - 1;
    time.tm_mday = day;
    time.tm_hour = hour;
    time.tm_min = minute;
    time.tm_sec = second;
    return std::chrono::system_clock::from_time_t(::timegm(&time));
}

} // namespace

TEST(PhotoMetadata, ReadsEXIFOffsets) {
    struct Case {
        const char* text;
        std::optional<long> offset;
    };
    // Offsets are in seconds. Minutes above 59 count as they stand, so +05:75 is 5 * 3600 + 75 *
    // 60 = 22500. Eighteen hours is the last offset accepted. Empty pieces between colons are
    // skipped, so +::05::30 still gives 5 and 30, but exactly two numbers must remain.
    // 2562047788015216 hours fit in 64 bits while their seconds do not, so the multiplication must
    // not be trusted blindly.
    const Case cases[] = {
        {"+09:00", 9 * 3600}, {"-03:30", -(3 * 3600 + 30 * 60)}, {"+00:00", 0}, {"+05:75", 5 * 3600 + 75 * 60},
        {"x02:00", 2 * 3600},  // the sign's place is skipped, whatever it holds
        {"+18:00", 18 * 3600}, {"+18:01", std::nullopt}, {"-19:00", std::nullopt},
        {"   :  ", std::nullopt}, {"Z", std::nullopt}, {"+0530", std::nullopt}, {"+05:30:00", std::nullopt},
        {"", std::nullopt}, {"+ab:cd", std::nullopt}, {"+99999999999999999999:00", std::nullopt},
        {"+2562047788015216:00", std::nullopt}, {"+::05::30", 5 * 3600 + 30 * 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto offset = ShotScanner::utcOffset(c.text);
        // Both sides become an optional number of seconds, so a missing offset compares equal only
        // to nullopt and never to an offset of 0.
        EXPECT_EQ(offset ? std::optional(static_cast<long>(offset->count())) : std::nullopt, c.offset);
    }
}

TEST(PhotoMetadata, ReadsTheCaptureDate) {
    ::setenv("TZ", "UTC-9", 1); // nine hours east, for dates without an offset
    ::tzset();
    // The instant most dated rows share: 10:11:12 at +02:00 and 17:11:12 in the zone nine hours
    // east are both 08:11:12 UTC.
    const auto base = utc(2024, 5, 1, 8, 11, 12);
    using std::chrono::milliseconds;
    struct Case {
        PropertyDictionary exif;
        std::optional<std::chrono::system_clock::time_point> date;
    };
    // Subseconds are the digits after a decimal point, so "37" is 370 ms and "5" is 500 ms; text
    // with anything but ASCII digits is ignored and the date stays. An offset that is not text
    // counts as missing: 10:11:12 local time is then 01:11:12 UTC, seven hours before base. The
    // date itself is strict, and an impossible day, hour 24, dashes or a trailing space leave no
    // date at all.
    const Case cases[] = {
        {{{"DateTimeOriginal", "2024:05:01 10:11:12"}, {"OffsetTimeOriginal", "+02:00"}, {"SubsecTimeOriginal", "37"}},
         base + milliseconds(370)},
        {{{"DateTimeOriginal", "2024:05:01 10:11:12"}, {"OffsetTimeOriginal", "+02:00"}, {"SubsecTimeOriginal", "5"}},
         base + milliseconds(500)},
        {{{"DateTimeOriginal", "2024:05:01 17:11:12"}}, base},                                   // local zone
        {{{"DateTimeOriginal", "2024:05:01 17:11:12"}, {"OffsetTimeOriginal", "   :  "}}, base}, // no offset kept
        {{{"DateTimeOriginal", "2024:05:01 10:11:12"}, {"OffsetTimeOriginal", std::int64_t{2}}}, base - seconds(7 * 3600)},
        {{{"DateTimeOriginal", "2024:05:01 10:11:12"}, {"OffsetTimeOriginal", "+02:00"}, {"SubsecTimeOriginal", " 5"}}, base},
        {{{"DateTimeOriginal", "2024:05:01 10:11:12"}, {"OffsetTimeOriginal", "+02:00"}, {"SubsecTimeOriginal", "-5"}}, base},
        {{{"DateTimeOriginal", "2024:05:01 10:11:12"}, {"OffsetTimeOriginal", "+02:00"}, {"SubsecTimeOriginal", "1e2"}}, base},
        {{{"DateTimeOriginal", "2024:05:01 10:11:12"}, {"OffsetTimeOriginal", "+02:00"}, {"SubsecTimeOriginal", "٣"}}, base},
        {{{"DateTimeOriginal", "2024:02:29 00:00:00"}, {"OffsetTimeOriginal", "+00:00"}}, utc(2024, 2, 29, 0, 0, 0)},
        {{{"DateTimeOriginal", "2023:02:29 00:00:00"}}, std::nullopt},
        {{{"DateTimeOriginal", "0000:00:00 00:00:00"}}, std::nullopt},
        {{{"DateTimeOriginal", "2024-05-01 10:11:12"}}, std::nullopt},
        {{{"DateTimeOriginal", "2024:05:01 10:11:12 "}}, std::nullopt},
        {{{"DateTimeOriginal", "2024:05:01 24:00:00"}}, std::nullopt},
        {{{"DateTimeOriginal", std::int64_t{20240501}}}, std::nullopt},
        {{{"OffsetTimeOriginal", "+02:00"}}, std::nullopt},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ShotScanner::date(cases[i].exif), cases[i].date);
    }
}

// Each part of the summary stands or falls by itself: a zero, negative, non-finite or wrongly
// typed value drops its own part, and no summary is left when all parts are dropped. Only the
// first sensitivity counts. The focal length is rounded to whole millimetres before it is judged,
// so 23.5 shows as 24 and 0.4 becomes 0 and disappears.
TEST(PhotoMetadata, SummarisesTheExposure) {
    const double nan = std::nan("");
    struct Case {
        PropertyDictionary exif;
        std::optional<std::string> summary;
    };
    const std::vector<std::int64_t> iso400{400}, noISO{};
    // Times from 1.25 s up show as seconds with one decimal; 1.25 is exact in binary, and the tie
    // goes to the even digit, 1.2. Times under a second show as a rounded reciprocal: 1 / 0.3 is
    // 3.33 and gives 1/3, and 1 / 0.8 is 1.25 and gives 1/1. An aperture loses a trailing zero, so
    // 4.0 is f/4.
    const Case cases[] = {
        {{{"ExposureTime", 0.004}, {"FNumber", 2.8}, {"ISOSpeedRatings", iso400}, {"FocalLength", 85.0}},
         "1/250 s · f/2.8 · ISO 400 · 85 mm"},
        {{{"ExposureTime", 2.0}}, "2.0 s"},
        {{{"ExposureTime", std::int64_t{30}}}, "30.0 s"},
        {{{"ExposureTime", 1.25}}, "1.2 s"},
        {{{"ExposureTime", 0.3}}, "1/3 s"},
        {{{"ExposureTime", 0.8}}, "1/1 s"},
        {{{"ExposureTime", 0.0}, {"FNumber", 4.0}}, "f/4"},
        {{{"ExposureTime", -1.0}, {"FNumber", 10.0}}, "f/10"},
        {{{"ExposureTime", 1e-300}, {"FNumber", 1.0}}, "f/1"}, // a reciprocal beyond 64 bits
        {{{"ExposureTime", INFINITY}, {"FNumber", 1.4}}, "f/1.4"},
        {{{"FNumber", std::int64_t{11}}}, "f/11"},
        {{{"FNumber", nan}}, std::nullopt},
        {{{"FNumber", 0.0}}, std::nullopt},
        {{{"FNumber", -2.8}}, std::nullopt},
        {{{"FNumber", "2.8"}}, std::nullopt},
        {{{"ISOSpeedRatings", noISO}}, std::nullopt},
        {{{"ISOSpeedRatings", std::vector<std::int64_t>{6400, 100}}}, "ISO 6400"},
        {{{"FocalLength", 23.5}}, "24 mm"},
        // Zero is how cameras leave a sensitivity or a focal length unrecorded.
        {{{"ExposureTime", 0.008}, {"ISOSpeedRatings", std::vector<std::int64_t>{0}}, {"FocalLength", 0.0}}, "1/125 s"},
        {{{"FocalLength", 0.4}}, std::nullopt},
        {{{"FocalLength", -1.0}}, std::nullopt},
        {{{"ISOSpeedRatings", std::vector<std::int64_t>{-100}}}, std::nullopt},
        {{{"FocalLength", 1e30}}, std::nullopt},
        {{{"FocalLength", nan}}, std::nullopt},
        {{}, std::nullopt},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ShotScanner::exposure(cases[i].exif), cases[i].summary);
    }
}

// Three pairs with different gaps: the RAW file of A has all that is needed, B's has no date and
// C's has no readable size.
TEST(PhotoMetadata, ReadsTheRAWFileFirstAndTheTwinForWhatIsMissing) {
    TestSupport::TempDir folder;
    // The extension picks the content. C.CR2 falls to the last branch and holds plain TIFF data
    // under a RAW name.
    const auto write = [&](const std::string& name, int width, int height) {
        if (name.ends_with(".JPG")) {
            TestSupport::writeFile(folder / name, ImageFixtures::jpeg(width, height));
        } else if (name.ends_with(".DNG")) {
            ImageFixtures::writeDNG(folder / name, width, height);
        } else {
            ImageFixtures::writeTIFF(folder / name, width, height);
        }
        return (folder / name).string();
    };
    // Twins differ in size from their RAW files, so width and height show which file was used.
    const auto complete = write("A.DNG", 64, 48), completeTwin = write("A.JPG", 32, 24);
    const auto undated = write("B.DNG", 64, 48), datedTwin = write("B.JPG", 32, 24);
    const auto unsized = write("C.CR2", 20, 10), sizedTwin = write("C.JPG", 40, 30);
    const std::vector<std::string> exposureTags{"-ExposureTime=1/250", "-FNumber=2.8", "-ISO=400", "-FocalLength=85"};
    // Takes its command by value and returns the longer copy. A.DNG and B.DNG get the same
    // exposure tags and so share one expected summary.
    auto withExposure = [&](std::vector<std::string> command) {
        command.insert(command.end(), exposureTags.begin(), exposureTags.end());
        return command;
    };
    // Each list is a file followed by its tags. The twins carry values that would stand out if
    // they won, such as the year 2030 or 1/8000 s. In exiftool's syntax a # after the tag name
    // means that the number itself is given.
    ImageFixtures::writeTags({
        withExposure({complete, "-DateTimeOriginal=2024:05:01 10:11:12", "-OffsetTimeOriginal=+02:00",
                      "-Make=Canon", "-Model=Canon EOS R5", "-Orientation#=6"}),
        {completeTwin, "-DateTimeOriginal=2030:01:01 00:00:00", "-LensModel=RF24-70mm F2.8 L IS USM"},
        withExposure({undated, "-Make=NIKON CORPORATION", "-Model=NIKON Z 8"}),
        {datedTwin, "-DateTimeOriginal=2024:05:02 10:11:12", "-OffsetTimeOriginal=+00:00", "-Make=Other",
         "-Model=Other Camera", "-ExposureTime=1/8000"},
        {unsized, "-Make=SONY", "-Model=ILCE-7M4", "-Orientation#=3"},
        {sizedTwin, "-Orientation#=8", "-DateTimeOriginal=2024:05:03 10:11:12", "-OffsetTimeOriginal=+00:00"},
    });

    const Shot a = ShotScanner::readDetails(Shot("A", {complete, completeTwin}));
    // 10:11:12 at +02:00 is 08:11:12 UTC.
    EXPECT_EQ(a.captureDate, utc(2024, 5, 1, 8, 11, 12));
    EXPECT_EQ(a.camera, "Canon EOS R5");
    EXPECT_EQ(a.exposure, "1/250 s · f/2.8 · ISO 400 · 85 mm");
    EXPECT_EQ(a.lens, std::nullopt); // the twin was never read
    EXPECT_EQ(std::tuple(a.width, a.height, a.orientation), std::tuple(64, 48, 6));
    // The size on disk counts both files, even though the twin's metadata was not needed.
    EXPECT_EQ(a.byteSize, std::filesystem::file_size(complete) + std::filesystem::file_size(completeTwin));

    // Opening the twin for its date must not let its camera or its 1/8000 s replace what the RAW
    // file already gave.
    const Shot b = ShotScanner::readDetails(Shot("B", {undated, datedTwin}));
    EXPECT_EQ(b.captureDate, utc(2024, 5, 2, 10, 11, 12));
    EXPECT_EQ(b.camera, "NIKON Z 8");
    EXPECT_EQ(b.exposure, "1/250 s · f/2.8 · ISO 400 · 85 mm");
    EXPECT_EQ(std::tuple(b.width, b.height, b.orientation), std::tuple(64, 48, 1));

    // The RAW decoder cannot size C.CR2: size and orientation come from the twin together.
    const Shot c = ShotScanner::readDetails(Shot("C", {unsized, sizedTwin}));
    EXPECT_EQ(c.camera, "SONY ILCE-7M4");
    // The RAW file's own orientation of 3 must not appear beside the twin's size, as the pair
    // would then describe no real picture.
    EXPECT_EQ(std::tuple(c.width, c.height, c.orientation), std::tuple(40, 30, 8));
    EXPECT_EQ(c.captureDate, utc(2024, 5, 3, 10, 11, 12));
}

// The exposure is completed value by value: what the RAW file records stays, and a value that is
// absent or zero is taken from the twin.
TEST(PhotoMetadata, TakesWhatTheRAWFileLacksFromItsTwin) {
    TestSupport::TempDir folder;
    const auto file = [&](const std::string& name) {
        if (name.ends_with(".DNG")) {
            ImageFixtures::writeDNG(folder / name, 64, 48);
        } else {
            TestSupport::writeFile(folder / name, ImageFixtures::jpeg(32, 24));
        }
        return (folder / name).string();
    };
    // A converter's DNG that records a sensitivity and focal length of 0 and no shutter or aperture.
    const auto empty = file("A.DNG"), emptyTwin = file("A.JPG");
    const auto partial = file("B.DNG"), partialTwin = file("B.JPG");
    ImageFixtures::writeTags({
        {empty, "-DateTimeOriginal=2024:05:01 10:11:12", "-ISO=0", "-FocalLength=0"},
        {emptyTwin, "-ExposureTime=1/125", "-FNumber=5.6", "-ISO=200", "-FocalLength=50"},
        {partial, "-DateTimeOriginal=2024:05:01 10:11:12", "-ExposureTime=1/30", "-FNumber=8", "-ISO=100"},
        {partialTwin, "-ExposureTime=1/125", "-FNumber=5.6", "-ISO=200", "-FocalLength=35"},
    });
    // All four exposure values come from the twin here, while the size remains that of the RAW
    // file.
    const Shot a = ShotScanner::readDetails(Shot("A", {empty, emptyTwin}));
    EXPECT_EQ(a.exposure, "1/125 s · f/5.6 · ISO 200 · 50 mm");
    EXPECT_EQ(std::tuple(a.width, a.height), std::tuple(64, 48));
    // Only the focal length is absent from B.DNG, so the twin's 35 mm joins the RAW file's own
    // time, aperture and sensitivity.
    EXPECT_EQ(ShotScanner::readDetails(Shot("B", {partial, partialTwin})).exposure, "1/30 s · f/8 · ISO 100 · 35 mm");
    // Alone, such a RAW file shows none of its zeros.
    EXPECT_EQ(ShotScanner::readDetails(Shot("A", {empty})).exposure, std::nullopt);
}

TEST(PhotoMetadata, ReadsTheCaptureDateOfTIFFEPLayouts) {
    // Leica's DNG files keep the capture time in IFD0, where TIFF/EP puts it, and have no Exif directory.
    TestSupport::TempDir folder;
    const auto dng = (folder / "L1000001.DNG").string(), both = (folder / "L1000002.DNG").string();
    ImageFixtures::writeDNG(dng, 64, 48);
    ImageFixtures::writeDNG(both, 64, 48);
    // The second file has a time in both directories, four years apart, so the result tells which
    // one was read.
    ImageFixtures::writeTags({
        {dng, "-IFD0:DateTimeOriginal=2024:05:01 10:11:12", "-IFD0:SubSecTimeOriginal=25",
         "-IFD0:OffsetTimeOriginal=+02:00"},
        {both, "-IFD0:DateTimeOriginal=2020:01:01 00:00:00", "-ExifIFD:DateTimeOriginal=2024:05:01 10:11:12",
         "-ExifIFD:OffsetTimeOriginal=+02:00"},
    });
    // A subsecond text of 25 means 0.25 s, and 10:11:12 at +02:00 is 08:11:12 UTC, so subseconds
    // and offset must be read from IFD0 along with the date.
    EXPECT_EQ(ShotScanner::readDetails(Shot("L1000001", {dng})).captureDate,
              utc(2024, 5, 1, 8, 11, 12) + std::chrono::milliseconds(250));
    // The Exif directory's time, where there is one.
    EXPECT_EQ(ShotScanner::readDetails(Shot("L1000002", {both})).captureDate, utc(2024, 5, 1, 8, 11, 12));
}

TEST(PhotoMetadata, NamesTheCameraFromMakeAndModel) {
    TestSupport::TempDir folder;
    struct Case {
        const char* make;
        const char* model;
        const char* camera;
    };
    // In these rows the make is left out where the model already starts with the make's first
    // word: NIKON for "NIKON CORPORATION", OM for "OM Digital Solutions". SONY and FUJIFILM are
    // put in front. The last row shows that the comparison ignores case, that outer spaces are
    // trimmed and that the model keeps its own spelling.
    const Case cases[] = {
        {"Canon", "Canon EOS R5", "Canon EOS R5"}, {"NIKON CORPORATION", "NIKON Z 8", "NIKON Z 8"},
        {"SONY", "ILCE-7M4", "SONY ILCE-7M4"},     {"FUJIFILM", "X-T5", "FUJIFILM X-T5"},
        {nullptr, "iPhone 15 Pro", "iPhone 15 Pro"}, {"OM Digital Solutions", "OM-1", "OM-1"},
        {"  Canon  ", "canon eos R6 ", "canon eos R6"},
    };
    // Collected first, so that a single writeTags call covers all files.
    std::vector<std::vector<std::string>> commands;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto file = folder / (std::to_string(i) + ".JPG");
        TestSupport::writeFile(file, ImageFixtures::jpeg(8, 8));
        commands.push_back({file.string(), std::string("-Model=") + cases[i].model});
        // A null make writes no Make tag, which leaves the model to stand alone.
        if (cases[i].make) commands.back().push_back(std::string("-Make=") + cases[i].make);
    }
    ImageFixtures::writeTags(commands);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].camera);
        const auto shot = ShotScanner::readDetails(Shot("x", {folder / (std::to_string(i) + ".JPG")}));
        EXPECT_EQ(shot.camera, cases[i].camera);
        // The size confirms that the file was found and read, not just that a name was built.
        EXPECT_EQ(std::tuple(shot.width, shot.height), std::tuple(8, 8));
    }
}

TEST(PhotoMetadata, DamagedAndMissingFilesKeepTheInitialValues) {
    TestSupport::TempDir folder;
    const auto jpeg = ImageFixtures::jpeg(16, 16);
    // A JPEG that ends after 30 bytes, within its headers.
    TestSupport::writeFile(folder / "cut.JPG", ImageFixtures::Bytes(jpeg.begin(), jpeg.begin() + 30));
    TestSupport::writeFile(folder / "noise.CR3", ImageFixtures::Bytes(5000, 0x5A));
    TestSupport::writeFile(folder / "empty.HEIC", {});
    // Begins like a little-endian TIFF, but its first directory is said to be at 0x7FFFFFFF, far
    // beyond the file's 11 bytes.
    TestSupport::writeFile(folder / "tiff.NEF", {'I', 'I', 42, 0, 0xFF, 0xFF, 0xFF, 0x7F, 1, 2, 3});
    for (const char* name : {"cut.JPG", "noise.CR3", "empty.HEIC", "missing.JPG", "tiff.NEF"}) {
        SCOPED_TRACE(name);
        const auto shot = ShotScanner::readDetails(Shot("x", {folder / name}));
        EXPECT_FALSE(shot.captureDate || shot.camera || shot.lens || shot.exposure);
        // Width and height of 0 mean unknown, and orientation 1 is the upright default.
        EXPECT_EQ(std::tuple(shot.width, shot.height, shot.orientation), std::tuple(0, 0, 1));
        std::error_code error;
        // The overload with an error code does not throw for missing.JPG, whose byte size is then
        // expected to be 0. Unreadable files that exist still report their real size.
        const auto size = std::filesystem::file_size(folder / name, error);
        EXPECT_EQ(shot.byteSize, error ? 0 : size);
    }
}

TEST(PhotoMetadata, ReadsHEIFSizes) {
    TestSupport::TempDir folder;
    // There is no twin, so the size has to come from the HEIC file itself.
    TestSupport::writeFile(folder / "IMG_1.HEIC", ImageFixtures::heif(4032, 3024));
    const auto shot = ShotScanner::readDetails(Shot("IMG_1", {folder / "IMG_1.HEIC"}));
    EXPECT_EQ(std::tuple(shot.width, shot.height, shot.orientation), std::tuple(4032, 3024, 1));
}
