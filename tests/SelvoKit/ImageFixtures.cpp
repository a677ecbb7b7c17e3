/*
 * Makes test pictures with TurboJPEG and libtiff where an encoder exists and by joining bytes
 * where only the layout of a container matters. The box formats are built from the inside out:
 * `words` and `text` produce fields, `box` puts a length and type before them, and finished boxes
 * become parts of larger ones, so the lengths follow from the content. The two TIFF writers share
 * one template and differ in sample type, level and tags. Encoder failures throw, while a failed
 * exiftool run is recorded as a test failure.
 */
#include "ImageFixtures.h"

#include "support/ByteFields.h"
#include "support/Program.h"

#include <gtest/gtest.h>

#include <tiffio.h>
#include <turbojpeg.h>

#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>

namespace ImageFixtures {
namespace {

void appendText(Bytes& bytes, const std::string& text) { bytes.insert(bytes.end(), text.begin(), text.end()); }

// A single-channel picture of one flat level: `describe` adds the tags of its kind before the rows go in.
template <class Sample>
void writeFlatTIFF(const std::filesystem::path& file, int width, int height, Sample level,
                   std::uint16_t photometric, const std::function<void(TIFF*)>& describe) {
    TIFF* tiff = TIFFOpen(file.c_str(), "w");
    if (!tiff) throw std::runtime_error("cannot write " + file.string());
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
    // The sample type sets the depth: 8 bits for uint8_t, 16 for uint16_t. It must agree with the
    // rows written below, which are arrays of that type.
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8 * sizeof(Sample));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, photometric);
    // The whole picture is a single strip.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, height);
    // The extra tags have to be set before the first scanline, since libtiff fixes the layout of
    // the image once data is written.
    describe(tiff);
    std::vector<Sample> row(static_cast<std::size_t>(width), level);
    for (int y = 0; y < height; ++y) TIFFWriteScanline(tiff, row.data(), static_cast<std::uint32_t>(y), 0);
    // Closing also writes the directory, without which the file could not be read.
    TIFFClose(tiff);
}

} // namespace

Bytes box(const std::string& type, std::initializer_list<Bytes> parts) {
    Bytes payload;
    for (const auto& part : parts) payload.insert(payload.end(), part.begin(), part.end());
    Bytes bytes;
    // The length counts its own 4 bytes and the 4 of the type: a payload of 4 bytes gives 12. It
    // is big-endian (`false`) and 32 bits wide, so the box must stay below 4 GiB. `type` has to be
    // four characters; nothing checks it.
    TestSupport::appendNumber(bytes, static_cast<std::uint32_t>(payload.size() + 8), 4, false);
    appendText(bytes, type);
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return bytes;
}

Bytes fullBoxHeader(std::uint8_t version) { return {version, 0, 0, 0}; }

// The 32-bit values come first whatever the call looks like, so words({1}, {1}) gives 00 00 00 01
// 00 01. A layout with a short before a long needs two calls.
Bytes words(std::initializer_list<std::uint32_t> values, std::initializer_list<std::uint16_t> shorts) {
    Bytes bytes;
    for (auto value : values) TestSupport::appendNumber(bytes, value, 4, false);
    for (auto value : shorts) TestSupport::appendNumber(bytes, value, 2, false);
    return bytes;
}

Bytes text(const std::string& value) { return Bytes(value.begin(), value.end()); }

Bytes jpeg(int width, int height) {
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * 3);
    // The values climb by 7/3 per byte and wrap at 256: they start 0, 2, 4 and are back at 0 from
    // byte 110 on.
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<unsigned char>(i * 7 / 3);
    tjhandle encoder = tjInitCompress();
    unsigned char* encoded = nullptr;
    unsigned long size = 0;
    const int result = tjCompress2(encoder, pixels.data(), width, 0, height, TJPF_RGB, &encoded, &size, TJSAMP_420, 85, 0);
    // A failed encode yields an empty vector, so the buffer and the encoder are released before
    // the throw below.
    Bytes bytes(encoded, encoded + (result == 0 ? size : 0));
    tjFree(encoded);
    tjDestroy(encoder);
    if (bytes.empty()) throw std::runtime_error("cannot encode a JPEG");
    return bytes;
}

Bytes pngHeader(std::uint32_t width, std::uint32_t height) {
    Bytes bytes{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    // The length of the IHDR data: 4 bytes of width, 4 of height and the 5 single bytes appended
    // last, which are depth 8, colour type 2 (RGB), compression, filter and interlace.
    TestSupport::appendNumber(bytes, 13, 4, false);
    appendText(bytes, "IHDR");
    TestSupport::appendNumber(bytes, width, 4, false);
    TestSupport::appendNumber(bytes, height, 4, false);
    bytes.insert(bytes.end(), {8, 2, 0, 0, 0});
    TestSupport::appendNumber(bytes, 0, 4, false); // CRC, not checked by size readers
    return bytes;
}

Bytes heif(std::uint32_t width, std::uint32_t height) {
    // The fields are the major brand, a minor version of 0 and two compatible brands, mif1 and
    // heic, written without a separator.
    const Bytes ftyp = box("ftyp", {text("heic"), words({0}), text("mif1heic")});
    const Bytes hdlr = box("hdlr", {fullBoxHeader(), words({0}), text("pict"), words({0, 0, 0}), {0}});
    // Item number 1 is named as the primary picture. The same number must appear in iloc, infe and
    // ipma, or the item loses its type or its size.
    const Bytes pitm = box("pitm", {fullBoxHeader(), words({}, {1})});
    // One item, no extents: enough for the headers, nothing to decode.
    const Bytes iloc = box("iloc", {fullBoxHeader(), {0x44, 0x00}, words({}, {1, 1, 0, 0})});
    const Bytes infe = box("infe", {fullBoxHeader(2), words({}, {1, 0}), text("hvc1"), {0}});
    const Bytes iinf = box("iinf", {fullBoxHeader(), words({}, {1}), infe});
    Bytes hvcCPayload{1, 1, 0x60, 0, 0, 0, 0x90, 0, 0, 0, 0, 0, 93, 0xF0, 0, 0xFC, 0xFD, 0xF8, 0xF8, 0, 0, 0x0F, 0};
    const Bytes hvcC = box("hvcC", {hvcCPayload});
    const Bytes ispe = box("ispe", {fullBoxHeader(), words({width, height})});
    // The order counts: properties are numbered from 1 by their place here, so hvcC is 1 and ispe
    // is 2.
    const Bytes ipco = box("ipco", {hvcC, ispe});
    // One entry for item 1 with two properties, 0x81 and 0x82: the low bits are the numbers from
    // ipco and the top bit marks them essential.
    const Bytes ipma = box("ipma", {fullBoxHeader(), words({1}, {1}), {2, 0x81, 0x82}});
    const Bytes iprp = box("iprp", {ipco, ipma});
    const Bytes meta = box("meta", {fullBoxHeader(), hdlr, pitm, iloc, iinf, iprp});
    Bytes bytes = ftyp;
    bytes.insert(bytes.end(), meta.begin(), meta.end());
    return bytes;
}

Bytes cr3Like(const Bytes& cmt1, const Bytes& cmt2, std::size_t thumbnailBytes, std::size_t pictureBytes) {
    const Bytes ftyp = box("ftyp", {text("crx "), words({1}), text("crx isom")});
    const Bytes canonUUID{0x85, 0xC0, 0xB6, 0x87, 0x82, 0x0F, 0x11, 0xE0, 0x81, 0x11, 0xF4, 0xCE, 0x46, 0x2B, 0x6A, 0x48};
    const Bytes previewUUID{0xEA, 0xF4, 0x2B, 0x5E, 0x1C, 0x98, 0x4B, 0x88, 0xB9, 0xFB, 0xB7, 0xDC, 0x40, 0x6E, 0x4D, 0x16};
    // A uuid box starts its payload with a 16-byte identifier, and the boxes inside follow
    // directly. The thumbnail, preview and picture data are one repeated byte each, a different
    // one for each part, so they have size and position but cannot be decoded.
    const Bytes canon = box("uuid", {canonUUID, box("CNCV", {text("CanonCR3_001/00.09.00/00.00.00")}),
                                     box("CMT1", {cmt1}), box("CMT2", {cmt2}),
                                     box("THMB", {Bytes(thumbnailBytes, 0x7E)})});
    // A version 0 mvhd payload is 100 bytes: 4 of version and flags and these 96.
    const Bytes moov = box("moov", {canon, box("mvhd", {fullBoxHeader(), Bytes(96, 0)})});
    // The preview takes its size from `thumbnailBytes` too.
    const Bytes preview = box("uuid", {previewUUID, box("PRVW", {Bytes(thumbnailBytes, 0x6F)})});
    const Bytes mdat = box("mdat", {Bytes(pictureBytes, 0x55)});
    Bytes bytes;
    for (const Bytes* part : {&ftyp, &moov, &preview, &mdat}) bytes.insert(bytes.end(), part->begin(), part->end());
    return bytes;
}

Bytes superCCDRAF(const Bytes& jpeg, std::uint16_t width, std::uint16_t height) {
    // The camera's directory: sensor frame (0x100), picture frame (0x121), SuperCCD layout (0x130).
    const auto entry = [](std::uint16_t tag, const Bytes& value) {
        Bytes bytes = words({}, {tag, static_cast<std::uint16_t>(value.size())});
        bytes.insert(bytes.end(), value.begin(), value.end());
        return bytes;
    };
    // The leading count must equal the number of records appended below. Both frame records give
    // the height before the width.
    Bytes directory = words({3});
    for (const Bytes& part : {entry(0x100, words({}, {height, width})), entry(0x121, words({}, {height, width})),
                              entry(0x130, Bytes(8, 0))})
        directory.insert(directory.end(), part.begin(), part.end());
    // Two bytes per sample, both 0x08, so each reads as 0x0808 = 2056 in either byte order.
    // size_t{width} keeps the product out of int, which large frames would overflow.
    const Bytes mosaic(2 * std::size_t{width} * height, 0x08); // a flat mid grey

    Bytes bytes(160, 0);
    const std::string magic = "FUJIFILMCCD-RAW 0201FF383501";
    std::copy(magic.begin(), magic.end(), bytes.begin());
    const std::string model = "FinePix S5Pro";
    // The magic is 28 characters long, so the model starts right after it at 0x1C. The zeros left
    // behind it end the string.
    std::copy(model.begin(), model.end(), bytes.begin() + 0x1C);
    // Offsets count from the start of the file. With a JPEG of 5,000 bytes the directory is at 160
    // + 5,000 = 5,160 and, being 32 bytes long, puts the mosaic at 5,192. The parts must be
    // appended in this order.
    const auto jpegAt = static_cast<std::uint32_t>(bytes.size());
    const auto directoryAt = jpegAt + static_cast<std::uint32_t>(jpeg.size());
    const auto mosaicAt = directoryAt + static_cast<std::uint32_t>(directory.size());
    const Bytes offsets = words({jpegAt, static_cast<std::uint32_t>(jpeg.size()), directoryAt,
                                 static_cast<std::uint32_t>(directory.size()), mosaicAt,
                                 static_cast<std::uint32_t>(mosaic.size())});
    // Six big-endian words, an offset and a length for each part, fill bytes 84 to 107 of the
    // 160-byte header.
    std::copy(offsets.begin(), offsets.end(), bytes.begin() + 84);
    // The casts give the list a single element type: `directory` is not const, so its plain
    // address would be a Bytes* and the type could not be deduced.
    for (const Bytes* part : {&jpeg, static_cast<const Bytes*>(&directory), static_cast<const Bytes*>(&mosaic)}) bytes.insert(bytes.end(), part->begin(), part->end());
    return bytes;
}

void writeTags(const std::vector<std::vector<std::string>>& commands) {
    std::vector<std::string> arguments{"exiftool", "-q", "-overwrite_original", "-m"};
    for (const auto& command : commands) {
        // The file moves behind its tags: {"a.jpg", "-Artist=x"} becomes -Artist=x a.jpg -execute.
        // Each command needs at least its file.
        arguments.insert(arguments.end(), command.begin() + 1, command.end());
        arguments.push_back(command.front());
        arguments.push_back("-execute");
    }
    // The last command runs when the arguments end, so its -execute is removed.
    arguments.pop_back();
    const auto result = TestSupport::runProgram(arguments);
    // ASSERT_EQ returns from this function only; the calling test carries on with the failure
    // recorded.
    ASSERT_EQ(result.exitCode, 0) << result.errors;
}

void writeTIFF(const std::filesystem::path& file, int width, int height) {
    writeFlatTIFF<std::uint8_t>(file, width, height, 128, PHOTOMETRIC_MINISBLACK, [](TIFF*) {});
}

void writeDNG(const std::filesystem::path& file, int width, int height) {
    // The mosaic is flat, each sample being 1000 whatever colour its place in the pattern stands
    // for.
    writeFlatTIFF<std::uint16_t>(file, width, height, 1000, PHOTOMETRIC_CFA, [](TIFF* tiff) {
        static const std::uint8_t dngVersion[4] = {1, 4, 0, 0};
        static const std::uint16_t patternSize[2] = {2, 2};
        // The codes 0, 1 and 2 mean red, green and blue, so the 2 × 2 tile is red, green over
        // green, blue.
        static const std::uint8_t pattern[4] = {0, 1, 1, 2};
        TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, 0);
        TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tiff, TIFFTAG_MAKE, "Canon");
        TIFFSetField(tiff, TIFFTAG_MODEL, "Canon EOS R5");
        // This tag is what marks the TIFF as a DNG.
        TIFFSetField(tiff, TIFFTAG_DNGVERSION, dngVersion);
        TIFFSetField(tiff, TIFFTAG_UNIQUECAMERAMODEL, "Canon EOS R5");
        TIFFSetField(tiff, TIFFTAG_CFAREPEATPATTERNDIM, patternSize);
        // This tag has a variable length, so the count of 4, the area of the 2 × 2 tile, is passed
        // before the array.
        TIFFSetField(tiff, TIFFTAG_CFAPATTERN, 4, pattern);
    });
}

} // namespace ImageFixtures
