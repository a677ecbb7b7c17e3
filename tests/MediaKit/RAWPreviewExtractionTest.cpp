/*
 * Checks that the JPEG pictures inside RAW files are found, chosen and handed out, with or without
 * the capture details of the RAW file. Small TIFF files are built byte by byte with two JPEGs
 * inside, and exiftool, djpeg and ffmpeg serve as outside witnesses for offsets, pixels and test
 * images. Extraction prefers the largest picture, falls back to smaller ones that decode, closes
 * one that is cut off, and throws when none is usable. The fixture prepares one file for all its
 * tests; the remaining tests make their own data.
 */
#include "JPEGSamples.h"
#include "MediaKit/JPEGRepair.h"
#include "MediaKit/MediaError.h"
#include "MediaKit/RAWPreview.h"
#include "MediaKit/RAWPreviewExtraction.h"
#include "support/ByteFields.h"
#include "support/Files.h"
#include "support/Program.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace MediaKit;
using ByteKit::Bytes;

namespace {

// Compared as a whole with the error thrown, so a change of wording has to be made in both places.
const std::string noPictureText = "No usable picture was found inside this RAW file. The preview the camera stores "
                                  "in it is missing or damaged too.";

using TestSupport::appendNumber;

// A little-endian TIFF laid out like a camera RAW file: a one-pixel strip in IFD0, a preview JPEG named by
// IFD0's JPEG pointer and a full-size JPEG named by a sub-IFD's.
Bytes rawLike(const Bytes& preview, const Bytes& fullSize) {
    // Each entry is written with a count of 1, so the value fits into the entry itself or is the
    // offset of what it names.
    struct Entry {
        std::uint16_t tag, type;
        std::uint32_t value;
    };
    // A directory is a 2-byte count, 12 bytes per entry and a 4-byte link: 114 bytes for nine
    // entries and 42 for three. Adding an entry means changing the factor here, or all later
    // offsets are wrong.
    const std::uint32_t ifd0Size = 2 + 12 * 9 + 4, subSize = 2 + 12 * 3 + 4;
    // With the 8-byte header the sub-directory is at 122, the pixel at 164 and the preview at 168.
    // The full-size picture follows the preview directly.
    const std::uint32_t subAt = 8 + ifd0Size, pixelAt = subAt + subSize, previewAt = pixelAt + 4;
    const std::uint32_t fullAt = previewAt + static_cast<std::uint32_t>(preview.size());
    // TIFF wants entries in ascending order of tag, so a new one must go in its place.
    const std::vector<Entry> ifd0{{0x100, 4, 1},       {0x101, 4, 1},      {0x103, 3, 1},
                                  {0x106, 3, 1},       {0x111, 4, pixelAt}, {0x117, 4, 1},
                                  {0x14A, 4, subAt},   {0x201, 4, previewAt}, {0x202, 4, std::uint32_t(preview.size())}};
    const std::vector<Entry> sub{{0xFE, 4, 0}, {0x201, 4, fullAt}, {0x202, 4, std::uint32_t(fullSize.size())}};
    Bytes out{'I', 'I', 42, 0};
    // The first directory begins right after the 8-byte header.
    appendNumber(out, 8, 4);
    for (const auto* directory : {&ifd0, &sub}) {
        appendNumber(out, directory->size(), 2);
        for (const auto& entry : *directory) {
            appendNumber(out, entry.tag, 2);
            appendNumber(out, entry.type, 2);
            appendNumber(out, 1, 4);
            // Written as four bytes even for 16-bit values. In little-endian order the value then
            // stands in the first two, where TIFF readers expect it.
            appendNumber(out, entry.value, 4);
        }
        // A link of zero ends the chain; the sub-directory is reached through its tag and not
        // through this link.
        appendNumber(out, 0, 4);
    }
    // One grey byte for the pixel and three of padding, matching the 4 in previewAt.
    out.insert(out.end(), {0x80, 0, 0, 0});
    out.insert(out.end(), preview.begin(), preview.end());
    out.insert(out.end(), fullSize.begin(), fullSize.end());
    return out;
}

// A grey TIFF whose one strip claims 100,000 × 100,000 pixels while holding ten bytes.
Bytes hugeTIFF() {
    // The strip offset is 8 + 2 + 12 * 8 + 4 = 110, exactly where the ten bytes are appended. The
    // structure is therefore sound and only the claimed size is impossible.
    const std::vector<std::pair<std::uint16_t, std::uint32_t>> entries{
        {0x100, 100000}, {0x101, 100000}, {0x102, 8}, {0x103, 1}, {0x106, 1},
        {0x111, 8 + 2 + 12 * 8 + 4}, {0x116, 100000}, {0x117, 10}};
    Bytes out{'I', 'I', 42, 0};
    appendNumber(out, 8, 4);
    appendNumber(out, entries.size(), 2);
    for (const auto& [tag, value] : entries) {
        appendNumber(out, tag, 2);
        appendNumber(out, 4, 2);
        appendNumber(out, 1, 4);
        appendNumber(out, value, 4);
    }
    appendNumber(out, 0, 4);
    out.insert(out.end(), 10, 0x80);
    return out;
}

// exiftool's values (-n) for the given tags, one per line in the order asked.
std::vector<std::string> exiftoolValues(const std::filesystem::path& file, const std::vector<std::string>& tags) {
    // With -s3 only values are printed, and -f prints "-" for a missing tag. That keeps one line
    // per tag, so callers can rely on the position.
    std::vector<std::string> arguments{"exiftool", "-n", "-s3", "-f"};
    for (const auto& tag : tags) arguments.push_back("-" + tag);
    arguments.push_back(file.string());
    const auto result = TestSupport::runProgram(arguments);
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    std::vector<std::string> values;
    std::istringstream lines(result.output);
    for (std::string line; std::getline(lines, line);) values.push_back(line);
    return values;
}

// The entropy-coded picture data: everything from the end of the first scan header.
Bytes pictureData(const Bytes& jpeg) {
    // Metadata sits in front of the scan, so this part stays the same when only details are added.
    // A header that cannot be parsed gives empty bytes.
    const auto header = JPEGRepair::parseHeader(jpeg);
    return header ? Bytes(jpeg.begin() + static_cast<std::ptrdiff_t>(header->scanStart), jpeg.end()) : Bytes{};
}

// One RAW-like file with capture details written by exiftool, shared by the tests of the suite.
class RAWPreviewExtraction : public ::testing::Test {
protected:
    // Runs once for the suite, as encoding and exiftool are slow to start. The tests share these
    // values and must not change them.
    static void SetUpTestSuite() {
        dir = std::make_unique<TestSupport::TempDir>();
        preview = JPEGSamples::encoded({}, 80, 60);
        fullSize = JPEGSamples::encoded({}, 160, 120, 1);
        const Bytes bare = rawLike(preview, fullSize);
        rawPath = dir->write("shot.arw", std::string(bare.begin(), bare.end()));
        const auto written = TestSupport::runProgram(
            {"exiftool", "-overwrite_original", "-Make=Lumivex", "-Model=Test Body",
             "-DateTimeOriginal=2024:05:06 07:08:09", "-ExposureTime=1/250", "-FNumber=2.8", "-ISO=400",
             "-Orientation#=6", "-GPSLatitude=48.85", "-GPSLatitudeRef=N", "-GPSLongitude=2.35",
             "-GPSLongitudeRef=E", rawPath.string()});
        EXPECT_EQ(written.exitCode, 0) << written.errors;
        // Read back after exiftool has rewritten the file, because the added details move the
        // pictures to new offsets.
        raw = TestSupport::fileBytes(rawPath);
    }
    // Ends the folder's life with the suite instead of leaving it to the end of the program.
    static void TearDownTestSuite() { dir.reset(); }

    static inline std::unique_ptr<TestSupport::TempDir> dir;
    static inline Bytes preview, fullSize, raw;
    static inline std::filesystem::path rawPath;
};

} // namespace

TEST_F(RAWPreviewExtraction, FindsThePicturesWhereExiftoolDoes) {
    const auto values =
        exiftoolValues(rawPath, {"PreviewImageStart", "PreviewImageLength", "JpgFromRawStart", "JpgFromRawLength"});
    // The values are used by index from here on, so a missing line has to stop the test.
    ASSERT_EQ(values.size(), 4u);
    // exiftool reports start and length, while a range holds start and end.
    const RAWPreview::ByteRange previewRange{std::stoll(values[0]), std::stoll(values[0]) + std::stoll(values[1])};
    const RAWPreview::ByteRange fullRange{std::stoll(values[2]), std::stoll(values[2]) + std::stoll(values[3])};

    const auto found = RAWPreview::candidates(raw);
    ASSERT_EQ(found.size(), 2u);
    // The full-size picture comes first although it lies behind the preview in the file:
    // candidates are ordered by size, not by position.
    EXPECT_EQ(found[0].range, fullRange);
    EXPECT_EQ(found[0].width, 160);
    EXPECT_EQ(found[1].range, previewRange);
    EXPECT_EQ(found[1].width, 80);
}

TEST_F(RAWPreviewExtraction, ExtractsTheLargestPictureUnchanged) {
    const auto found = RAWPreview::extract(raw, false);
    // The picture comes out byte for byte, with both flags false: nothing had to be closed and no
    // details were asked for.
    EXPECT_EQ(found, (RAWPreview::Found{fullSize, 160, 120, false, false}));
}

TEST_F(RAWPreviewExtraction, CopiesTheCaptureDetailsWithoutTouchingThePicture) {
    const auto found = RAWPreview::extract(raw, true);
    EXPECT_TRUE(found.keptDetails);
    EXPECT_EQ(found.width, 160);
    // The whole files differ once details are added, so only the part from the scan on is
    // compared.
    EXPECT_EQ(pictureData(found.jpeg), pictureData(fullSize));
    // Equal coded data could still decode differently if a table in the header had changed, so the
    // pixels are compared as well.
    EXPECT_EQ(JPEGSamples::decodedByDjpeg(found.jpeg), JPEGSamples::decodedByDjpeg(fullSize));

    const auto file = dir->write("extracted.jpg", std::string(found.jpeg.begin(), found.jpeg.end()));
    // The exposure of 1/250 reads as 0.004. The size must be that of the extracted picture, 160 by
    // 120, and not the single pixel of the RAW file's first directory. The three dashes stand for
    // tags that must be absent: they hold offsets into the RAW file, which mean nothing in the
    // JPEG.
    const std::vector<std::string> expected{"JPEG", "Lumivex", "Test Body", "2024:05:06 07:08:09", "0.004", "2.8",
                                            "400", "6", "48.85", "2.35", "160", "120", "-", "-", "-"};
    EXPECT_EQ(exiftoolValues(file, {"FileType", "Make", "Model", "DateTimeOriginal", "ExposureTime", "FNumber", "ISO",
                                    "Orientation", "GPSLatitude", "GPSLongitude", "ExifImageWidth", "ExifImageHeight",
                                    "StripOffsets", "SubIFD1:JpgFromRawStart", "PreviewImageStart"}),
              expected);
}

TEST_F(RAWPreviewExtraction, DetailsNeedARAWFileThatHasThem) {
    // Copying needs a readable source with details and a target that is a JPEG; each line takes
    // away one of these and expects no result instead of an exception.
    EXPECT_EQ(RAWPreview::copyingDetails(Bytes(100, 0x42), fullSize), std::nullopt);
    EXPECT_EQ(RAWPreview::copyingDetails(fullSize, fullSize), std::nullopt); // a bare JPEG without Exif
    EXPECT_EQ(RAWPreview::copyingDetails(raw, Bytes(100, 0x42)), std::nullopt);

    // A RAW file without details leaves the picture as it is.
    const Bytes bare = rawLike(preview, fullSize);
    // Details were asked for but there are none to copy. That is no error: the picture is returned
    // unchanged and keptDetails stays false.
    EXPECT_EQ(RAWPreview::extract(bare, true), (RAWPreview::Found{fullSize, 160, 120, false, false}));
}

TEST(RAWPreviewExtract, PutsATIFFEPCaptureTimeWhereJPEGReadersLookForIt) {
    // Leica's DNG files keep the capture time in IFD0 and have no Exif directory; a JPEG keeps it in its Exif
    // directory.
    TestSupport::TempDir dir;
    const Bytes fullSize = JPEGSamples::encoded({}, 160, 120, 1), bare = rawLike(JPEGSamples::encoded({}, 80, 60), fullSize);
    const auto rawPath = dir.write("L1000001.DNG", std::string(bare.begin(), bare.end()));
    // The IFD0 prefix forces exiftool to store the times in the first directory, where it would
    // not put them by itself.
    const auto written = TestSupport::runProgram(
        {"exiftool", "-overwrite_original", "-Make=Leica Camera AG", "-Model=LEICA M MONOCHROM (Typ 246)",
         "-IFD0:DateTimeOriginal=2024:05:06 07:08:09", "-IFD0:SubSecTimeOriginal=25",
         "-IFD0:OffsetTimeOriginal=+02:00", rawPath.string()});
    ASSERT_EQ(written.exitCode, 0) << written.errors;

    const auto found = RAWPreview::extract(TestSupport::fileBytes(rawPath), true);
    EXPECT_TRUE(found.keptDetails);
    const auto file = dir.write("extracted.jpg", std::string(found.jpeg.begin(), found.jpeg.end()));
    const std::vector<std::string> expected{"2024:05:06 07:08:09", "25", "+02:00"};
    // The ExifIFD prefix limits the lookup to that directory. A time left in the first directory
    // would show as "-" and fail.
    EXPECT_EQ(exiftoolValues(file, {"ExifIFD:DateTimeOriginal", "ExifIFD:SubSecTimeOriginal", "ExifIFD:OffsetTimeOriginal"}),
              expected);
}

TEST(RAWPreviewExtract, PassesOverPicturesThatDoNotDecode) {
    // The largest picture lost its quantization tables: it parses but cannot be decoded.
    Bytes broken = JPEGSamples::encoded({}, 320, 240);
    // Renaming the DB marker to EC turns the tables into an application segment of the same
    // length, which a parser skips. Coded picture data has a zero after each 0xFF value, so it is
    // not altered. The loop starts behind the two-byte start marker.
    for (std::size_t at = 2; at + 1 < broken.size(); ++at) {
        if (broken[at] == 0xFF && broken[at + 1] == 0xDB) broken[at + 1] = 0xEC;
    }
    const Bytes good = JPEGSamples::encoded({}, 96, 64);
    // Noise in front makes sure that pictures are found by searching and not only at offset 0.
    Bytes data(50, 0x11);
    data.insert(data.end(), broken.begin(), broken.end());
    data.insert(data.end(), good.begin(), good.end());

    // The damaged picture must still be the first candidate; otherwise the next line would not
    // show that extraction moves on to the smaller one.
    EXPECT_EQ(RAWPreview::candidates(data).front().width, 320);
    EXPECT_EQ(RAWPreview::extract(data, false), (RAWPreview::Found{good, 96, 64, false, false}));
}

TEST(RAWPreviewExtract, ClosesACutOffPicture) {
    const Bytes whole = JPEGSamples::encoded({}, 96, 64);
    const std::size_t scanStart = JPEGRepair::parseHeader(whole)->scanStart;
    Bytes data(20, 0x11);
    const std::size_t start = data.size();
    // Keeps the complete header and 200 bytes of coded data, so the picture has its size and
    // tables but no end marker.
    data.insert(data.end(), whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(scanStart + 200));
    // Zeros follow the cut, as in a file whose remaining space was never filled.
    data.insert(data.end(), 64, 0);

    const auto found = RAWPreview::extract(data, false);
    // With no end marker the picture is taken to reach to the end of the data, zeros included, and
    // that whole stretch is what gets closed.
    const Bytes cut(data.begin() + static_cast<std::ptrdiff_t>(start), data.end());
    EXPECT_EQ(found, (RAWPreview::Found{JPEGRepair::closeEnd(cut), 96, 64, true, false}));
    // The closed file must also decode in a program that shares no code with the repair.
    EXPECT_FALSE(JPEGSamples::decodedByDjpeg(found.jpeg).empty());
}

TEST(RAWPreviewExtract, ThrowsWhenNoPictureIsUsable) {
    // One picture lacks its tables and ends early (no repair without a reference); the other has none.
    Bytes tableless = JPEGSamples::encoded({}, 96, 64);
    for (std::size_t at = 2; at + 1 < tableless.size(); ++at) {
        if (tableless[at] == 0xFF && tableless[at + 1] == 0xDB) tableless[at + 1] = 0xEC;
    }
    // No bytes at all, a run of 0xFF that could pass for marker starts, and a picture that parses
    // but cannot be decoded all have to end in the same error.
    for (const Bytes& data : {Bytes{}, Bytes(1000, 0xFF), tableless}) {
        try {
            RAWPreview::extract(data, true);
            // Records the failure without leaving the test, so the remaining inputs are still
            // tried.
            ADD_FAILURE() << "extracted a picture";
        } catch (const MediaError& error) {
            EXPECT_EQ(error, MediaError::unsupported(noPictureText));
        }
    }
}

TEST(RAWPreviewDiagnose, TellsWhetherAFileOpens) {
    TestSupport::TempDir dir;
    // Makes a one-frame test image with ffmpeg, which picks the format from the file's extension,
    // and returns its bytes.
    const auto made = [&](const std::string& name, const std::vector<std::string>& options) {
        const auto path = dir / name;
        std::vector<std::string> arguments{"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc=size=48x32",
                                           "-frames:v", "1"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        arguments.push_back(path.string());
        EXPECT_EQ(TestSupport::runProgram(arguments).exitCode, 0) << name;
        return TestSupport::fileBytes(path);
    };
    const Bytes png = made("a.png", {});
    const Bytes tiff = made("a.tif", {"-pix_fmt", "rgb24"});
    const Bytes jpeg = JPEGSamples::encoded({"-progressive"});
    // Keeps the first bytes only; `keep` must not exceed the size of the data.
    const auto cut = [](const Bytes& data, std::size_t keep) {
        return Bytes(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(keep));
    };

    struct Case {
        const char* name;
        Bytes data;
        RAWPreview::Diagnosis diagnosis;
    };
    using enum RAWPreview::Diagnosis;
    // A JPEG that lost the end of its picture data still opens, while one cut inside its header
    // does not. The cut PNG and TIFF count as damaged, and so does the TIFF with the impossible
    // size, which has to be turned down without reserving memory for its pixels.
    const Case cases[] = {
        {"JPEG", jpeg, opens},
        {"JPEG cut off in its picture data", cut(jpeg, jpeg.size() - 100), opens},
        {"JPEG cut off in its header", cut(jpeg, 40), damaged},
        {"PNG", png, opens},
        {"PNG cut off", cut(png, png.size() / 2), damaged},
        {"TIFF", tiff, opens},
        {"TIFF cut off", cut(tiff, 16), damaged},
        {"TIFF claiming ten billion pixels", hugeTIFF(), damaged},
        {"RAW-like TIFF", rawLike(JPEGSamples::encoded({}, 32, 24), JPEGSamples::encoded({}, 64, 48)), opens},
        {"nothing", {}, damaged},
        {"noise", Bytes(4096, 0x5A), damaged},
    };
    // The name is printed on failure, since the bytes alone would not tell which case it was.
    for (const auto& c : cases) EXPECT_EQ(RAWPreview::diagnose(c.data), c.diagnosis) << c.name;
}
