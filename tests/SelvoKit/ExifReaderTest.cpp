#include "SelvoKit/ExifReader.h"

#include "ByteKit/MemorySource.h"

#include <gtest/gtest.h>

#include <string>

namespace {

void put16(ByteKit::Bytes& bytes, std::size_t at, std::uint16_t value) {
    bytes[at] = static_cast<std::uint8_t>(value);
    bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

void put32(ByteKit::Bytes& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// A little-endian TIFF whose directories and values all lie far past its start, as in RAW files whose
// picture data comes first: IFD0 (Make, Model, Orientation, a link to the Exif directory) at 600,000 and
// the Exif directory (FNumber) at 900,000.
ByteKit::Bytes tiffWithDistantDirectories() {
    ByteKit::Bytes bytes(1'000'000, 0xAB);
    bytes[0] = 'I';
    bytes[1] = 'I';
    put16(bytes, 2, 42);
    put32(bytes, 4, 600'000);

    const auto entry = [&](std::size_t at, std::uint16_t tag, std::uint16_t type, std::uint32_t count,
                           std::uint32_t value) {
        put16(bytes, at, tag);
        put16(bytes, at + 2, type);
        put32(bytes, at + 4, count);
        put32(bytes, at + 8, value);
    };
    const auto text = [&](std::size_t at, const std::string& value) {
        std::copy(value.begin(), value.end(), bytes.begin() + static_cast<long>(at));
        bytes[at + value.size()] = 0;
    };
    put16(bytes, 600'000, 4);
    entry(600'002, 0x010F, 2, 6, 700'000);  // Make
    entry(600'014, 0x0110, 2, 13, 800'000); // Model
    entry(600'026, 0x0112, 3, 1, 6);        // Orientation
    entry(600'038, 0x8769, 4, 1, 900'000);  // Exif directory
    put32(bytes, 600'050, 0);
    text(700'000, "Canon");
    text(800'000, "Canon EOS R5");

    put16(bytes, 900'000, 1);
    entry(900'002, 0x829D, 5, 1, 950'000); // FNumber
    put32(bytes, 900'014, 0);
    put32(bytes, 950'000, 28);
    put32(bytes, 950'004, 10);
    return bytes;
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
    put32(looping, 600'050, 600'000); // IFD0's next directory is itself
    for (const auto& bytes : {ByteKit::Bytes(), ByteKit::Bytes(4000, 'x'), ByteKit::Bytes{'I', 'I', 42, 0}}) {
        EXPECT_EQ(SelvoKit::ExifReader::read(ByteKit::MemorySource(bytes)), std::nullopt);
    }
    // A directory chain that loops ends: what is read of it, or nothing.
    const auto properties = SelvoKit::ExifReader::read(ByteKit::MemorySource(looping));
    EXPECT_EQ(properties ? properties->orientation : 6, 6);
}
