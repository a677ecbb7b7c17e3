/*
 * Builds JPEG files from a small real picture with Exif, XMP and other segments put in front, and
 * checks the patches that would remove the location from them. The segment helpers write the
 * headers, `jpeg` puts the file together, and `patchesOf` runs the removal. `find` and `blanked`
 * help to compare the patched bytes with the expected ones. Beyond plain segments, the tests cover
 * XMP spread over chunks, a second picture reached through an index, unreadable or damaged files,
 * and how much of a large file is read.
 */
#include "SelvoKit/LocationRemoval.h"

#include "ByteKit/MemorySource.h"
#include "ExifBlock.h"
#include "ImageFixtures.h"
#include "LocationSamples.h"
#include "support/ByteFields.h"
#include "support/PaddedSource.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using ByteKit::Bytes;
using LocationSamples::applied;
using LocationSamples::wellFormed;
using SelvoKit::BytePatch;

// These headers contain zeros, so each length is given explicitly: a string made from the bare
// literal would stop at the first one. The lengths of 29 and 35 below include the closing zero.
const std::string exifHeader("Exif\0\0", 6);
const std::string xmpHeader("http://ns.adobe.com/xap/1.0/\0", 29);
const std::string extensionHeader("http://ns.adobe.com/xmp/extension/\0", 35);
// The 32 characters that tie the chunks of an extended XMP to the main packet naming them.
const std::string guid = "0123456789ABCDEF0123456789ABCDEF";
const std::string location = R"(exif:GPSLatitude="51,30.0042N")";

// A minimal packet with the given attributes on its one description. Leaving the location out of
// them gives a packet with nothing to remove.
std::string xmp(const std::string& attributes) {
    return R"(<x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">)"
           R"(<rdf:Description xmlns:exif="http://ns.adobe.com/exif/1.0/" )" +
           attributes + "/></rdf:RDF></x:xmpmeta>";
}

Bytes bytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

Bytes joined(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

Bytes segment(std::uint8_t marker, const Bytes& body) {
    // The length counts its own two bytes but not the marker: a body of 300 bytes gives 302,
    // written as 0x01 0x2E. A body may have at most 65533 bytes, as larger lengths would lose
    // their upper bits in the casts.
    const std::size_t length = body.size() + 2;
    return joined({{0xFF, marker, static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length)}, body});
}

Bytes exifSegment(const ExifBlock& block) { return segment(0xE1, joined({bytes(exifHeader), block.bytes})); }

Bytes xmpSegment(const std::string& packet) { return segment(0xE1, bytes(xmpHeader + packet)); }

// One chunk of an extended XMP of `fullLength` bytes, starting at `offset` in it.
Bytes extensionSegment(const std::string& chunk, std::uint32_t fullLength, std::uint32_t offset) {
    // The order is fixed: header, identifier, full length, offset, then the text. The size of the
    // chunk itself is not written, since it follows from the segment's length.
    return segment(0xE1, joined({bytes(extensionHeader + guid), ImageFixtures::words({fullLength, offset}), bytes(chunk)}));
}

// A small real JPEG with the segments after its start of image.
Bytes jpeg(std::initializer_list<Bytes> segments) {
    const Bytes picture = ImageFixtures::jpeg(16, 16);
    // The start of image marker has to stay in front, so the picture is split after its first two
    // bytes and the segments go in between.
    Bytes file(picture.begin(), picture.begin() + 2);
    for (const auto& part : segments) file.insert(file.end(), part.begin(), part.end());
    file.insert(file.end(), picture.begin() + 2, picture.end());
    return file;
}

std::optional<std::vector<BytePatch>> patchesOf(const Bytes& file) {
    return SelvoKit::LocationRemoval::patches(ByteKit::MemorySource(file));
}

// Gives the file's size when the part is not there. Several tests below compare with the size to
// show that something is gone.
std::size_t find(const Bytes& file, const Bytes& part) {
    return static_cast<std::size_t>(std::search(file.begin(), file.end(), part.begin(), part.end()) - file.begin());
}

// The Exif block of the first such segment, after the patches.
Bytes patchedExif(const Bytes& file, const std::vector<BytePatch>& patches) {
    const Bytes after = applied(file, patches);
    // The header is looked for in the unpatched file. The position holds for the patched one too,
    // because patches replace bytes and never move them.
    const std::size_t start = find(file, bytes(exifHeader)) + exifHeader.size();
    return Bytes(after.begin() + static_cast<long>(start), after.begin() + static_cast<long>(start + ExifBlock::size));
}

// The part must occur in the file: otherwise the position found is the file's end and the blanks
// would be written beyond it.
Bytes blanked(const Bytes& file, const std::string& part) {
    Bytes result = file;
    const std::size_t at = find(file, bytes(part));
    std::fill_n(result.begin() + static_cast<long>(at), part.size(), ' ');
    return result;
}

TEST(LocationRemovalJPEG, PatchesExifAndXMPInBothByteOrders) {
    for (const bool littleEndian : {true, false}) {
        const ExifBlock block(littleEndian);
        // The aperture stands beside the location in the same element, so it shows whether
        // blanking stops where the location ends.
        const Bytes file = jpeg({exifSegment(block), xmpSegment(xmp(location + " exif:FNumber=\"4/1\""))});
        const auto patches = patchesOf(file);
        ASSERT_TRUE(patches);
        EXPECT_TRUE(wellFormed(*patches, file.size()));
        EXPECT_EQ(patchedExif(file, *patches), block.withoutLocation());
        // The expected file is put together independently of the patches: the XMP location is
        // blanked, then the clean Exif block is copied over the old one. Comparing all of it
        // catches a patch that strays into other bytes.
        Bytes expected = blanked(file, location);
        const auto exifStart = static_cast<long>(find(file, bytes(exifHeader)) + exifHeader.size());
        const Bytes exif = block.withoutLocation();
        std::copy(exif.begin(), exif.end(), expected.begin() + exifStart);
        EXPECT_EQ(applied(file, *patches), expected);
    }
}

TEST(LocationRemovalJPEG, GivesNoPatchesWithoutALocation) {
    ExifBlock block(true);
    // With 0x8827 in place of the GPS pointer's tag 0x8825, the block has no way to its GPS data.
    block.put(ExifBlock::entry(ExifBlock::ifd0, ExifBlock::gpsPointerIndex), 0x8827, 2);
    for (const Bytes& file : {jpeg({}), jpeg({exifSegment(block), xmpSegment(xmp("exif:FNumber=\"4/1\""))}),
                              jpeg({segment(0xE1, bytes("Other\0")), segment(0xE2, bytes("ICC_PROFILE"))})}) {
        // An empty list and not a refusal: the file could be read, and there is nothing to do.
        EXPECT_EQ(patchesOf(file), std::vector<BytePatch>());
    }
}

TEST(LocationRemovalJPEG, BlanksAnExtendedXMPAcrossItsChunks) {
    const std::string extension = xmp(location);
    // Cutting here leaves the property's name in one chunk and its value in the other. Neither
    // chunk shows the whole location, so they have to be joined before it can be found.
    const std::size_t split = extension.find("51,30"); // inside the value
    const auto length = static_cast<std::uint32_t>(extension.size());
    const Bytes first = extensionSegment(extension.substr(0, split), length, 0);
    const Bytes second = extensionSegment(extension.substr(split), length, static_cast<std::uint32_t>(split));

    // The chunks stand in the file in reverse, so they must be ordered by their offsets and not by
    // their place.
    const Bytes file = jpeg({xmpSegment(xmp(R"(xmlns:xmpNote="http://ns.adobe.com/xmp/note/" xmpNote:HasExtendedXMP=")" +
                                            guid + "\"")),
                             second, first});
    const auto patches = patchesOf(file);
    ASSERT_TRUE(patches);
    const Bytes after = applied(file, *patches);
    const std::string name = R"(exif:GPSLatitude=")";
    // Name and value are looked for separately, since each lies in a different segment and needs a
    // patch of its own.
    EXPECT_EQ(find(after, bytes(name)), after.size());
    EXPECT_EQ(find(after, bytes("51,30.0042N")), after.size());
    EXPECT_EQ(after.size(), file.size());

    // Without a chunk the extension cannot be read; it is refused only when it may hold a location.
    EXPECT_EQ(patchesOf(jpeg({first})), std::nullopt);
    // This chunk claims 18 bytes at offset 50 of 100, so most of the extension is absent, but
    // nothing in it hints at a location.
    const Bytes harmless = extensionSegment("<rdf:Description/>", 100, 50);
    EXPECT_EQ(patchesOf(jpeg({harmless})), std::vector<BytePatch>());
}

TEST(LocationRemovalJPEG, FollowsTheMultiPictureIndexOnlyToPicturesThatAreThere) {
    const Bytes first = jpeg({exifSegment(ExifBlock(true))});
    const Bytes second = jpeg({exifSegment(ExifBlock(false))});
    const Bytes file = LocationSamples::multiPicture(first, second, true);
    // Positions in the index count from its TIFF header, which follows the four bytes of "MPF" and
    // its zero.
    const std::size_t tiff = find(file, bytes(std::string("MPF\0", 4))) + 4;
    // The picture list starts at 50: 8 bytes of header, 2 for the entry count, 3 entries of 12 and
    // 4 for the next directory. The second picture's record is 16 further on, with its offset 8
    // bytes in. The list's size is in the third directory entry, after 10 + 2 × 12 bytes and 4
    // more for tag and type.
    const std::size_t secondOffset = tiff + 50 + 16 + 8, listSize = tiff + 10 + 2 * 12 + 4;
    const auto patched = [&](const Bytes& damaged) -> std::optional<Bytes> {
        const auto patches = patchesOf(damaged);
        if (!patches) return std::nullopt;
        return applied(damaged, *patches);
    };
    // Takes the file by value, so each damaged variant starts from the intact one.
    const auto put = [](Bytes bytes, std::size_t at, std::uint32_t value) {
        TestSupport::putNumber(bytes, at, value, 4);
        return bytes;
    };
    // The second picture's block has the other byte order than the first one's, so this search
    // cannot match the first picture by mistake.
    const Bytes secondExif = joined({bytes(exifHeader), ExifBlock(false).withoutLocation()});

    const auto both = patched(file);
    ASSERT_TRUE(both);
    // The second picture is the last thing in the file, so its start follows from its size.
    const std::size_t secondStart = file.size() - second.size();
    EXPECT_EQ(find(*both, secondExif), secondStart + find(second, bytes(exifHeader)));
    // Offsets that lead nowhere (a stale index) leave the second picture as it is.
    for (const std::uint32_t offset : {std::uint32_t{4}, static_cast<std::uint32_t>(file.size()), 0xFFFFFFF0u}) {
        const auto firstOnly = patched(put(file, secondOffset, offset));
        ASSERT_TRUE(firstOnly) << offset;
        // The cleaned block is nowhere to be found, which shows that the second picture was left
        // alone while patches were still given for the file.
        EXPECT_EQ(find(*firstOnly, secondExif), firstOnly->size()) << offset;
    }
    // A picture there whose header cannot be read, or an entry list larger than its segment, cannot be told.
    Bytes damagedSecond = file;
    // Overwrites the 0xFF of the first marker after the start of image. The two bytes before it
    // stay, so the index still leads to something that begins like a JPEG.
    damagedSecond[secondStart + 2] = 0x00;
    EXPECT_EQ(patchesOf(damagedSecond), std::nullopt);
    EXPECT_EQ(patchesOf(put(file, listSize, 0xFFFFFFF0u)), std::nullopt);
}

TEST(LocationRemovalJPEG, RefusesWhatItCannotRead) {
    const Bytes good = jpeg({exifSegment(ExifBlock(true))});
    // The Exif segment's marker. Its length follows at +2 and +3, which is where the cases below
    // change it.
    const std::size_t exifAt = find(good, {0xFF, 0xE1});
    struct Case {
        const char* name;
        Bytes file;
    };
    // All of these must give no value. An empty list would claim that the file has no location,
    // which cannot be known when part of it is unreadable.
    const Case cases[] = {
        {"empty", {}},
        {"not a picture", bytes("plain text, not a picture at all")},
        {"a PNG", ImageFixtures::pngHeader(10, 10)},
        {"a segment running past the end", LocationSamples::cut(good, exifAt + 100)},
        {"a segment length below 2", LocationSamples::withByte(LocationSamples::withByte(good, exifAt + 2, 0), exifAt + 3, 1)},
        {"no marker where a segment should start", LocationSamples::withByte(good, exifAt, 0x00)},
        {"damaged GPS data", jpeg({exifSegment([] {
             ExifBlock block(false);
             // An entry's value lies 8 bytes in, after tag, type and count. Here it is the
             // position of the GPS directory, and 0xFFFF sends it past the block.
             block.put(ExifBlock::entry(ExifBlock::ifd0, ExifBlock::gpsPointerIndex) + 8, 0xFFFF, 4);
             return block;
         }())})},
        {"damaged XMP that may hold a location", jpeg({xmpSegment(xmp(location).substr(0, xmp(location).find("51,30")))})},
    };
    for (const auto& c : cases) EXPECT_EQ(patchesOf(c.file), std::nullopt) << c.name;
}

TEST(LocationRemovalJPEG, SurvivesEveryCutAndDamagedByte) {
    const Bytes file = jpeg({exifSegment(ExifBlock(false)), xmpSegment(xmp(location))});
    const std::size_t header = find(file, {0xFF, 0xDA}) + 2; // up to the start of scan's marker
    for (std::size_t length = 0; length <= file.size(); ++length) {
        const auto patches = patchesOf(LocationSamples::cut(file, length));
        // A cut before the end of the start of scan marker leaves the header incomplete, so it is
        // refused. From there on only picture data is missing, and the patches must still be
        // given.
        if (length < header) {
            EXPECT_EQ(patches, std::nullopt) << length;
        } else {
            ASSERT_TRUE(patches) << length;
            EXPECT_TRUE(wellFormed(*patches, length)) << length;
        }
    }
    for (std::size_t at = 0; at < header; ++at) {
        // All bits cleared, all bits set, and the top bit flipped: enough to make lengths tiny,
        // huge or wrong and to break markers.
        for (const std::uint8_t value : {std::uint8_t{0x00}, std::uint8_t{0xFF}, static_cast<std::uint8_t>(file[at] ^ 0x80)}) {
            const auto patches = patchesOf(LocationSamples::withByte(file, at, value));
            EXPECT_TRUE(!patches || wellFormed(*patches, file.size())) << at;
        }
    }
}

TEST(LocationRemovalJPEG, ReadsOnlyTheHeadersOfALargeFile) {
    const Bytes file = jpeg({exifSegment(ExifBlock(true)), xmpSegment(xmp(location))});
    const auto [patches, bytesRead] = LocationSamples::patchesOfLargeFile(file);
    ASSERT_TRUE(patches);
    EXPECT_FALSE(patches->empty());
    // Measured against the small file, so a reader that went on through the picture data would
    // exceed it.
    EXPECT_LT(bytesRead, 2 * file.size());
}

TEST(LocationRemovalJPEG, GivesNothingWhenAReadFails) {
    // The Exif segment holds a location, so a failed read must not end in an empty list, which
    // would pass for a file without one.
    const Bytes file = jpeg({exifSegment(ExifBlock(true))});
    // A card pulled out while the Exif segment is read.
    EXPECT_EQ(SelvoKit::LocationRemoval::patches(TestSupport::PaddedSource(file, file.size(), 40)), std::nullopt);
}

} // namespace
