/*
 * Builds small HEIF files by hand and checks which bytes the location removal would overwrite in
 * them. A `Layout` says where the Exif and XMP items lie and what is wrong with them, `heif` turns
 * it into a file, and `patchesOf` asks for the patches. Applying these has to give the same file
 * that `heif` builds from data without a location. The other tests cover files with nothing to
 * remove, files that must be refused, large files, and cut or damaged ones.
 */
#include "SelvoKit/LocationRemoval.h"

#include "ByteKit/MemorySource.h"
#include "ExifBlock.h"
#include "ImageFixtures.h"
#include "LocationSamples.h"
#include "support/ByteFields.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using ByteKit::Bytes;
using ImageFixtures::box;
using ImageFixtures::fullBoxHeader;
using ImageFixtures::text;
using ImageFixtures::words;
using LocationSamples::applied;
using LocationSamples::wellFormed;
using SelvoKit::BytePatch;

const std::string location = R"(exif:GPSLatitude="51,30.0042N")";
const std::string xmp = R"(<x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">)"
                        R"(<rdf:Description xmlns:exif="http://ns.adobe.com/exif/1.0/" )" +
                        location + "/></rdf:RDF></x:xmpmeta>";
// The blanks take exactly as many bytes as the location did, so no length or offset in the file
// changes. This constant must stay below `location` and `xmp`, since constants in one file are
// initialised in the order they are written.
const std::string blankedXMP = [] {
    std::string blanked = xmp;
    blanked.replace(blanked.find(location), location.size(), std::string(location.size(), ' '));
    return blanked;
}();

constexpr std::size_t pictureSize = 64;

// How the hand-built file lays out its three items: a picture, an Exif item and an XMP item.
struct Layout {
    // Printed when an expectation fails, to tell the layouts apart.
    const char* name;
    int ilocVersion = 1;
    int exifMethod = 0; // 0: in the media data box, 1: in the item data box
    // Stores the Exif item as two extents that meet in the middle instead of one.
    bool exifSplit = false;
    // What may be wrong with it.
    bool exifProtected = false;
    // 0 means this file; any other number refers to data kept elsewhere.
    int exifDataReference = 0;
    // Added to the length that is declared, while the bytes in the file stay the same.
    std::uint32_t exifLengthExtra = 0;
    // Counted from the end of this four-byte field: 6 skips "Exif" and its two zeros and leads to
    // the TIFF header.
    std::uint32_t tiffOffset = 6;
    const char* xmpEncoding = "";
    bool pictureCoversExif = false;
    bool itemDataBox = true;
    // Goes only into the location box's field for the offset size. The offsets themselves are
    // written in 4 bytes whatever it says.
    int offsetSize = 4;
};

Bytes joined(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

Bytes number(std::uint64_t value, int size) {
    Bytes bytes;
    TestSupport::appendNumber(bytes, value, size, false);
    return bytes;
}

// A version 2 item entry: id, protection index, four-letter type and an empty name ended by a
// zero. `extra` holds what a "mime" item needs after that, its content type and encoding.
Bytes infe(std::uint16_t id, const std::string& type, bool isProtected, const Bytes& extra = {}) {
    const auto protection = static_cast<std::uint16_t>(isProtected ? 1 : 0);
    return box("infe", {fullBoxHeader(2), words({}, {id, protection}), text(type), {0}, extra});
}

struct Extent {
    std::uint64_t offset, length;
};

Bytes ilocItem(const Layout& layout, std::uint32_t id, int method, int dataReference, const std::vector<Extent>& extents) {
    // Item ids grow from 2 to 4 bytes with version 2, and the construction method exists only from
    // version 1 on. In version 0 `method` is therefore dropped.
    Bytes item = number(id, layout.ilocVersion < 2 ? 2 : 4);
    if (layout.ilocVersion > 0) item.insert(item.end(), {0, static_cast<std::uint8_t>(method)});
    const Bytes counts = joined({number(static_cast<std::uint64_t>(dataReference), 2), number(extents.size(), 2)});
    item.insert(item.end(), counts.begin(), counts.end());
    for (const Extent& extent : extents) {
        const Bytes fields = joined({number(extent.offset, 4), number(extent.length, 4)});
        item.insert(item.end(), fields.begin(), fields.end());
    }
    return item;
}

Bytes heif(const Layout& layout, const Bytes& tiff, const std::string& packet) {
    // The string needs its explicit length of 6, or it would end at the first zero. The TIFF data
    // starts 4 + 6 = 10 bytes into the item.
    const Bytes exif = joined({words({layout.tiffOffset}), text(std::string("Exif\0\0", 6)), tiff});
    const Bytes picture(pictureSize, 0x11);
    const bool exifInMediaData = layout.exifMethod != 1;
    const Bytes ftyp = box("ftyp", {text("heic"), words({0}), text("mif1heic")});
    // Builds the metadata box for media data whose contents start at the file position
    // `mediaData`. It is a function because that position depends on the size of the box itself.
    const auto meta = [&](std::uint64_t mediaData) {
        // Offsets into the item data box count from the start of its contents, those into the
        // media data from the start of the file.
        const std::uint64_t exifStart = layout.exifMethod == 1 ? 0 : mediaData + pictureSize;
        const std::uint64_t exifLength = exif.size() + layout.exifLengthExtra;
        std::vector<Extent> exifExtents{{exifStart, exifLength}};
        const std::uint64_t half = exifLength / 2;
        // The second extent takes the remainder, so an odd length loses nothing: 11 bytes are
        // split into 5 and 6.
        if (layout.exifSplit) exifExtents = {{exifStart, half}, {exifStart + half, exifLength - half}};
        const std::uint64_t xmpStart = mediaData + pictureSize + (exifInMediaData ? exif.size() : 0);
        const Bytes xmpType = joined({text("application/rdf+xml"), {0}, text(layout.xmpEncoding), {0}});
        const Bytes iinf = box("iinf", {fullBoxHeader(), words({}, {3}), infe(1, "hvc1", false),
                                        infe(2, "Exif", layout.exifProtected), infe(3, "mime", false, xmpType)});
        const std::uint64_t pictureLength = pictureSize + (layout.pictureCoversExif ? exif.size() : 0);
        // Two sizes share a byte, the offset's above the length's: 4 and 4 give 0x44. The 0
        // written after it says that there is no base offset, so `ilocItem` writes none.
        const std::uint8_t sizes = static_cast<std::uint8_t>(layout.offsetSize << 4 | 4);
        const Bytes iloc = box("iloc", {fullBoxHeader(static_cast<std::uint8_t>(layout.ilocVersion)), {sizes, 0},
                                        number(3, layout.ilocVersion < 2 ? 2 : 4),
                                        ilocItem(layout, 1, 0, 0, {{mediaData, pictureLength}}),
                                        ilocItem(layout, 2, layout.exifMethod, layout.exifDataReference, exifExtents),
                                        ilocItem(layout, 3, 0, 0, {{xmpStart, packet.size()}})});
        const Bytes hdlr = box("hdlr", {fullBoxHeader(), words({0}), text("pict"), words({0, 0, 0}), {0}});
        const Bytes idat = layout.itemDataBox ? box("idat", {exifInMediaData ? Bytes() : exif}) : Bytes();
        return box("meta", {fullBoxHeader(), hdlr, iinf, iloc, idat});
    };
    // A first build with position 0 serves only to measure the box. Its offsets have a fixed
    // width, so the real build has the same size. The 8 is the header of the media data box.
    const std::uint64_t mediaData = ftyp.size() + meta(0).size() + 8;
    const Bytes mdat = box("mdat", {picture, exifInMediaData ? exif : Bytes(), text(packet)});
    return joined({ftyp, meta(mediaData), mdat});
}

// No value means that the file was refused, an empty list that it was read and holds no location.
// The tests below keep the two apart.
std::optional<std::vector<BytePatch>> patchesOf(const Bytes& file) {
    return SelvoKit::LocationRemoval::patches(ByteKit::MemorySource(file));
}

TEST(LocationRemovalHEIF, PatchesExifAndXMPItemsWhereverTheyLie) {
    const Layout layouts[] = {
        {.name = "version 0, in the media data", .ilocVersion = 0},
        {.name = "version 1, in the item data box", .exifMethod = 1},
        {.name = "version 1, two extents in the item data box", .exifMethod = 1, .exifSplit = true},
        {.name = "version 2, two extents in the media data", .ilocVersion = 2, .exifSplit = true},
    };
    for (const Layout& layout : layouts) {
        for (const bool littleEndian : {true, false}) {
            const ExifBlock block(littleEndian);
            const Bytes file = heif(layout, block.bytes, xmp);
            const auto patches = patchesOf(file);
            ASSERT_TRUE(patches) << layout.name;
            EXPECT_TRUE(wellFormed(*patches, file.size())) << layout.name;
            // Comparing whole files also shows that nothing besides the location changed, neither
            // the picture nor the boxes.
            EXPECT_EQ(applied(file, *patches), heif(layout, block.withoutLocation(), blankedXMP)) << layout.name;
        }
    }
}

TEST(LocationRemovalHEIF, GivesNoPatchesWithoutALocation) {
    ExifBlock block(true);
    // Turns the GPS pointer's tag, 0x8825, into 0x8827, so the directory no longer leads to any
    // GPS data although the block keeps its size.
    block.put(ExifBlock::entry(ExifBlock::ifd0, ExifBlock::gpsPointerIndex), 0x8827, 2);
    EXPECT_EQ(patchesOf(heif({.name = "no GPS"}, block.bytes, blankedXMP)), std::vector<BytePatch>());
    EXPECT_EQ(patchesOf(ImageFixtures::heif(64, 48)), std::vector<BytePatch>());
}

TEST(LocationRemovalHEIF, RefusesItemsItCannotReadOrPatchSafely) {
    // Each layout departs from a readable file in one respect that makes the location's place
    // unknown or unusable. Where the picture's extent covers the Exif, for example, blanking the
    // location would change bytes that also belong to the picture. The refusal must cover the
    // whole file, although the XMP item next to a bad Exif item could still be read.
    const Layout layouts[] = {
        {.name = "protected Exif", .exifProtected = true},
        {.name = "Exif in another file", .exifDataReference = 1},
        {.name = "Exif inside another item", .exifMethod = 2},
        {.name = "Exif past the end of the file", .exifLengthExtra = 1u << 30},
        {.name = "TIFF offset past the Exif", .tiffOffset = 0xFFFFFFF0},
        {.name = "compressed XMP", .xmpEncoding = "deflate"},
        {.name = "the picture's bytes cover the Exif", .pictureCoversExif = true},
        {.name = "Exif in an item data box that is missing", .exifMethod = 1, .itemDataBox = false},
        {.name = "unknown location version", .ilocVersion = 3},
        {.name = "invalid offset size", .offsetSize = 3},
    };
    for (const Layout& layout : layouts)
        EXPECT_EQ(patchesOf(heif(layout, ExifBlock(true).bytes, xmp)), std::nullopt) << layout.name;
    const Bytes file = heif({.name = "whole"}, ExifBlock(true).bytes, xmp);
    // Dropping 8 bytes removes the size and type of the first box, so the file starts in the
    // middle of what was its contents.
    EXPECT_EQ(patchesOf(Bytes(file.begin() + 8, file.end())), std::nullopt) << "no file type box";
}

TEST(LocationRemovalHEIF, ReadsOnlyTheMetadataOfALargeFile) {
    Bytes file = heif({.name = "large"}, ExifBlock(true).bytes, xmp);
    // Counts back from the end to the header of the media data box: 8 bytes of header, the
    // picture, 10 bytes before the TIFF data, the Exif block and the XMP.
    const std::size_t mediaData = file.size() - (8 + pictureSize + 10 + ExifBlock::size + xmp.size());
    std::fill_n(file.begin() + static_cast<long>(mediaData), 4, 0); // the media data runs to the end of the file
    const auto [patches, bytesRead] = LocationSamples::patchesOfLargeFile(file);
    ASSERT_TRUE(patches);
    EXPECT_FALSE(patches->empty());
    // The limit is set by the small file built here, so reading through the bulk of the large one
    // would exceed it.
    EXPECT_LT(bytesRead, 2 * file.size());
}

TEST(LocationRemovalHEIF, SurvivesEveryCutAndDamagedByte) {
    const Bytes file = heif({.name = "split", .exifMethod = 1, .exifSplit = true}, ExifBlock(false).bytes, xmp);
    for (std::size_t length = 0; length <= file.size(); ++length) {
        const auto patches = patchesOf(LocationSamples::cut(file, length));
        // Either answer is fine for a cut file, but patches have to be well formed for the length
        // that is left, not for the whole file.
        EXPECT_TRUE(!patches || wellFormed(*patches, length)) << length;
    }
    // The Exif item lies in the item data box here, so the media data holds only the picture and
    // the XMP. Every byte before that box is damaged in turn, the Exif block included.
    const std::size_t mediaData = file.size() - (pictureSize + xmp.size() + 8);
    for (std::size_t at = 0; at < mediaData; ++at) {
        for (const std::uint8_t value : {std::uint8_t{0x00}, std::uint8_t{0xFF}, static_cast<std::uint8_t>(file[at] ^ 0x80)}) {
            const auto patches = patchesOf(LocationSamples::withByte(file, at, value));
            EXPECT_TRUE(!patches || wellFormed(*patches, file.size())) << at;
        }
    }
}

} // namespace
