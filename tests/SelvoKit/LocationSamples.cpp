/*
 * Builds sample pictures, writes byte patches over them in memory or on disk, and asks outside
 * programs what the result contains. Argument lists are joined and handed to exiftool through one
 * function. Patched files are written beside the original, which stays as it was so that tags,
 * pixels and bytes of the two can be compared. Failures of the programs used for viewing and
 * decoding are not turned into empty results, since an empty answer from exiftool has a meaning
 * here: no location found.
 */
#include "LocationSamples.h"

#include "ImageFixtures.h"
#include "Pictures.h"
#include "support/ByteFields.h"
#include "support/Files.h"
#include "support/PaddedSource.h"
#include "support/Program.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace LocationSamples {
namespace {

using TestSupport::putNumber;

// Where the segment after the first APP1 "Exif" segment starts (after the start of image when there is none).
std::size_t afterExif(const Bytes& jpeg) {
    for (const Pictures::Segment& segment : Pictures::headerSegments(jpeg)) {
        // A segment starts with two marker bytes and two length bytes, so its content begins at
        // offset 4. The letters tell Exif from XMP, which also travels in APP1 but starts with
        // "http".
        if (segment.marker == 0xE1 && jpeg[segment.offset + 4] == 'E' && jpeg[segment.offset + 5] == 'x')
            return segment.end();
    }
    // The start of image marker is two bytes long.
    return 2;
}

} // namespace

bool peersInstalled() {
    for (const char* program : {"exiftool", "djpeg", "heif-enc", "heif-convert", "cmp"}) {
        if (!TestSupport::hasProgram(program)) return false;
    }
    return true;
}

std::vector<std::string> exifLocation() {
    // Exif keeps a coordinate as a plain magnitude with its hemisphere in a separate Ref tag, so
    // "W" needs an argument of its own.
    return {"-GPSLatitude=51.5007", "-GPSLatitudeRef=N", "-GPSLongitude=0.1246", "-GPSLongitudeRef=W",
            "-GPSAltitude=35", "-GPSAltitudeRef=0", "-GPSDateStamp=2024:05:01", "-GPSTimeStamp=09:30:00",
            "-GPSMapDatum=WGS-84"};
}

std::vector<std::string> xmpLocation() {
    // XMP holds the hemisphere inside the value, hence the letter after the number and no Ref
    // arguments.
    return {"-XMP-exif:GPSLatitude=51.5007 N", "-XMP-exif:GPSLongitude=0.1246 W", "-XMP-exif:GPSAltitude=35",
            "-XMP-exif:GPSMapDatum=WGS-84"};
}

std::vector<std::string> otherTags() {
    // Subject is a list, so the two assignments give two keywords in one write.
    return {"-Make=Canon", "-Model=Canon EOS R5", "-LensModel=RF24-70mm F2.8 L IS USM",
            "-DateTimeOriginal=2024:05:01 10:30:00", "-FNumber=4", "-ExposureTime=1/250", "-ISO=400",
            "-Artist=Ada Photographer", "-XMP-dc:Title=Tower Bridge", "-XMP-dc:Subject=bridge",
            "-XMP-dc:Subject=river", "-XMP-xmp:Rating=4"};
}

std::vector<std::string> joined(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

void tag(const Path& file, const std::vector<std::string>& arguments) {
    // The file comes first and its arguments follow, together forming a single command.
    std::vector<std::string> command{file.string()};
    command.insert(command.end(), arguments.begin(), arguments.end());
    ImageFixtures::writeTags({command});
}

Path taggedJPEG(const Path& file, const std::vector<std::string>& arguments, int variant) {
    // The variant changes only the width: 0 gives 64 × 48 and 3 gives 112 × 48.
    const auto picture = Pictures::quadrants(64 + 16 * variant, 48);
    TestSupport::writeFile(file, Pictures::jpeg(picture));
    // With no arguments exiftool is not run, and the file stays just as the encoder wrote it.
    if (!arguments.empty()) tag(file, arguments);
    return file;
}

// Works on its own copy of the bytes and checks no bounds, so each patch has to fit inside them;
// wellFormed tests for that.
Bytes applied(Bytes bytes, const std::vector<SelvoKit::BytePatch>& patches) {
    for (const auto& patch : patches)
        std::copy(patch.bytes.begin(), patch.bytes.end(), bytes.begin() + static_cast<long>(patch.offset));
    return bytes;
}

bool wellFormed(const std::vector<SelvoKit::BytePatch>& patches, std::uint64_t fileSize) {
    std::uint64_t free = 0; // the first offset the next patch may take
    for (const auto& patch : patches) {
        // Patches may touch but not overlap. After 3 bytes at offset 2, free is 5: a patch at 5
        // passes and one at 4 is refused.
        if (patch.bytes.empty() || patch.offset < free || patch.offset > fileSize) return false;
        // The offset is known to be at most fileSize here, so the subtraction cannot wrap, whereas
        // adding offset and size might overflow.
        if (patch.bytes.size() > fileSize - patch.offset) return false;
        free = patch.offset + patch.bytes.size();
    }
    return true;
}

// The index must lie inside the bytes, as it is not checked.
Bytes withByte(Bytes bytes, std::size_t at, std::uint8_t value) {
    bytes[at] = value;
    return bytes;
}

// The length may be at most the size of the bytes.
Bytes cut(const Bytes& bytes, std::size_t length) { return Bytes(bytes.begin(), bytes.begin() + static_cast<long>(length)); }

LargeFilePatches patchesOfLargeFile(const Bytes& start) {
    const TestSupport::PaddedSource source(start, std::uint64_t{8} << 30);
    // The search runs to its end before the count of bytes read is taken from the same source.
    auto patches = SelvoKit::LocationRemoval::patches(source);
    return {std::move(patches), source.bytesRead()};
}

Path patchedCopy(const Path& file, const std::vector<SelvoKit::BytePatch>& patches) {
    Path copy = file;
    // "multi.jpg" becomes "multi-patched.jpg" in the same folder. Overwriting lets the same file
    // be patched again, as the multi-picture test does.
    copy.replace_filename(file.stem().string() + "-patched" + file.extension().string());
    std::filesystem::copy_file(file, copy, std::filesystem::copy_options::overwrite_existing);
    // Opening for both reading and writing keeps the contents; opening for writing alone would
    // empty the copy.
    std::fstream out(copy, std::ios::in | std::ios::out | std::ios::binary);
    for (const auto& patch : patches) {
        out.seekp(static_cast<std::streamoff>(patch.offset));
        out.write(reinterpret_cast<const char*>(patch.bytes.data()), static_cast<std::streamsize>(patch.bytes.size()));
    }
    // A failed open, seek or write leaves the stream in a failed state, so it is tested once after
    // the loop.
    if (!out) throw std::runtime_error("cannot patch " + copy.string());
    return copy;
}

std::string locationAsExiftoolSees(const Path& file) {
    // exiftool prints nothing for tags it does not find, so an empty string stands for no
    // location.
    return TestSupport::runChecked({"exiftool", "-s", "-gps:all", "-XMP-exif:GPS*", file.string()}).output;
}

nlohmann::json tagsBesideLocation(const Path& file) {
    // With -G1 each key starts with its group, as in "IFD0:Make", which the prefixes below rely
    // on. The JSON is an array with one object per file, hence at(0).
    const auto report = TestSupport::runChecked({"exiftool", "-j", "-a", "-G1", "-n", file.string()});
    auto tags = nlohmann::json::parse(report.output).at(0);
    nlohmann::json kept = nlohmann::json::object();
    for (const auto& [key, value] : tags.items()) {
        // Names and times of the file differ between a file and its copy, and the Composite GPS
        // tags are derived from the location, so neither can be expected to survive a comparison.
        const bool dropped = key == "SourceFile" || key == "ExifTool:ExifToolVersion" || key.starts_with("System:") ||
                             key.starts_with("GPS:") || key.starts_with("XMP-exif:GPS") ||
                             key.starts_with("Composite:GPS");
        if (!dropped) kept[key] = value;
    }
    return kept;
}

Bytes decodedJPEG(const Path& file) {
    // The output starts with a header giving width and height, so a change of size shows up as
    // well as a change of pixels.
    const std::string ppm = TestSupport::runChecked({"djpeg", "-ppm", file.string()}).output;
    return Bytes(ppm.begin(), ppm.end());
}

Bytes decodedHEIF(const Path& file) {
    Path decoded = file;
    // heif-convert picks the output format from the extension. The original and its patched copy
    // have different stems, so their decoded files do not collide.
    decoded.replace_extension(".y4m");
    TestSupport::runChecked({"heif-convert", "--quiet", file.string(), decoded.string()});
    return TestSupport::fileBytes(decoded);
}

std::vector<std::uint64_t> differences(const Path& a, const Path& b) {
    const auto result = TestSupport::runProgram({"cmp", "-l", a.string(), b.string()});
    // cmp exits with 1 when the files differ, which is an expected result here; only higher codes
    // mean trouble.
    if (result.exitCode > 1) throw std::runtime_error("cmp failed: " + result.errors);
    std::vector<std::uint64_t> offsets;
    std::istringstream lines(result.output);
    std::uint64_t offset = 0;
    std::string before, after;
    while (lines >> offset >> before >> after) offsets.push_back(offset - 1);
    return offsets;
}

bool insidePatches(const std::vector<std::uint64_t>& offsets, const std::vector<SelvoKit::BytePatch>& patches) {
    for (const std::uint64_t offset : offsets) {
        const auto holds = [&](const SelvoKit::BytePatch& patch) {
            // The range is half open: 4 bytes at offset 10 cover 10 to 13. With no offsets at all
            // the function returns true.
            return offset >= patch.offset && offset < patch.offset + patch.bytes.size();
        };
        if (std::none_of(patches.begin(), patches.end(), holds)) return false;
    }
    return true;
}

Bytes multiPicture(const Bytes& first, const Bytes& second, bool littleEndian) {
    // The list comes after the header, the entry count, three 12-byte entries and a 4-byte link to
    // a next directory, which stays zero: 8 + 2 + 36 + 4 = 50. Two list items of 16 bytes bring
    // the index to 82.
    constexpr std::size_t directory = 8, entries = 3, list = directory + 2 + 12 * entries + 4, tiffSize = list + 32;
    Bytes segment(4 + 4 + tiffSize, 0);
    putNumber(segment, 0, 0xFFE2, 2, false);
    // JPEG's own fields are big-endian whatever the order of the index. The length counts itself
    // but not the marker, so the 90-byte segment stores 88.
    putNumber(segment, 2, static_cast<std::uint32_t>(segment.size() - 2), 2, false);
    // Four characters are copied, the last being the terminating zero.
    std::copy_n("MPF", 4, segment.begin() + 4);
    Bytes tiff(tiffSize, 0);
    tiff[0] = tiff[1] = littleEndian ? 'I' : 'M';
    putNumber(tiff, 2, 42, 2, littleEndian);
    putNumber(tiff, 4, directory, 4, littleEndian);
    putNumber(tiff, directory, entries, 2, littleEndian);
    // Fills in tag, type and count, and returns where the entry's 4-byte value field starts (18,
    // 30 and 42 for the three entries), leaving the value to the caller.
    const auto entry = [&](std::size_t index, std::uint16_t tagNumber, std::uint16_t type, std::uint32_t count) {
        const std::size_t at = directory + 2 + 12 * index;
        putNumber(tiff, at, tagNumber, 2, littleEndian);
        putNumber(tiff, at + 2, type, 2, littleEndian);
        putNumber(tiff, at + 4, count, 4, littleEndian);
        return at + 8;
    };
    std::copy_n("0100", 4, tiff.begin() + static_cast<long>(entry(0, 0xB000, 7, 4))); // version
    putNumber(tiff, entry(1, 0xB001, 4, 1), 2, 4, littleEndian);                      // number of pictures
    // The 32 bytes do not fit into the value field, so it holds their offset instead; the 4-byte
    // version above is stored in place.
    putNumber(tiff, entry(2, 0xB002, 7, 32), list, 4, littleEndian);                  // the picture list

    const std::size_t insertAt = afterExif(first);
    // The index describes the finished file, so the first picture's size includes the segment
    // being inserted.
    const std::size_t firstSize = first.size() + segment.size();
    const std::size_t tiffStart = insertAt + 8;
    putNumber(tiff, list, 0x030000, 4, littleEndian); // baseline primary picture
    putNumber(tiff, list + 4, static_cast<std::uint32_t>(firstSize), 4, littleEndian);
    putNumber(tiff, list + 16, 0x010001, 4, littleEndian); // large thumbnail
    putNumber(tiff, list + 20, static_cast<std::uint32_t>(second.size()), 4, littleEndian);
    // Offsets in the index count from its byte-order mark, not from the start of the file. With a
    // first JPEG of 1000 bytes and insertion at 2, the second picture starts at 1090, the index at
    // 10, and 1080 is stored. The first picture's offset stays zero.
    putNumber(tiff, list + 24, static_cast<std::uint32_t>(firstSize - tiffStart), 4, littleEndian);
    std::copy(tiff.begin(), tiff.end(), segment.begin() + 8);

    Bytes file(first.begin(), first.begin() + static_cast<long>(insertAt));
    file.insert(file.end(), segment.begin(), segment.end());
    file.insert(file.end(), first.begin() + static_cast<long>(insertAt), first.end());
    file.insert(file.end(), second.begin(), second.end());
    return file;
}

} // namespace LocationSamples
