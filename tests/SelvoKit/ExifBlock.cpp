/*
 * Writes a complete Exif block in either byte order and derives from it the bytes expected once
 * the location is gone. The constructor fills a zeroed buffer through `put` and `putEntry`, which
 * follow the chosen order, so tests can use the same calls to damage it. Gaps stay zero, which
 * also ends the directory chain after IFD1.
 */
#include "ExifBlock.h"

#include "support/ByteFields.h"

#include <algorithm>

namespace {

constexpr std::uint16_t ascii = 2, shortType = 3, longType = 4, rational = 5, byteType = 1;

} // namespace

ExifBlock::ExifBlock(bool littleEndian) : bytes(size, 0), littleEndian(littleEndian) {
    bytes[0] = bytes[1] = littleEndian ? 'I' : 'M';
    put(2, 42, 2);
    put(4, ifd0, 4);

    put(ifd0, ifd0Entries, 2);
    putEntry(entry(ifd0, 0), 0x010F, ascii, 6, make);
    putEntry(entry(ifd0, 1), 0x0112, shortType, 1, 0);
    put(entry(ifd0, 1) + 8, 6, 2); // rotated: a short sits at the start of the value field
    putEntry(entry(ifd0, 2), 0x8769, longType, 1, exifDirectory);
    putEntry(entry(ifd0, 3), 0x8825, longType, 1, gpsDirectory);
    putEntry(entry(ifd0, 4), 0x9C9B, byteType, 4, 0);
    // Four bytes with the terminator, so the value fits in the entry itself and needs no offset.
    std::copy_n("Hi!", 4, bytes.begin() + entry(ifd0, 4) + 8);
    put(entry(ifd0, ifd0Entries), ifd1, 4);

    put(exifDirectory, 1, 2);
    putEntry(entry(exifDirectory, 0), 0x9003, ascii, 20, dateTime);
    std::copy_n("2024:05:01 10:30:00", 20, bytes.begin() + dateTime);

    put(gpsDirectory, 3, 2);
    putEntry(entry(gpsDirectory, 0), 0x0000, byteType, 4, 0);
    std::copy_n("\2\3\0\0", 4, bytes.begin() + entry(gpsDirectory, 0) + 8);
    putEntry(entry(gpsDirectory, 1), 0x0001, ascii, 2, 0);
    std::copy_n("N", 2, bytes.begin() + entry(gpsDirectory, 1) + 8);
    putEntry(entry(gpsDirectory, 2), 0x0002, rational, 3, latitude);
    for (int i = 0; i < 3; ++i) {
        // Each rational is a numerator and a denominator of four bytes, giving 51/1, 30/1 and 27/1
        // in bytes 400 to 423.
        put(latitude + 8 * i, i == 0 ? 51 : i == 1 ? 30 : 27, 4);
        put(latitude + 8 * i + 4, 1, 4);
    }

    std::copy_n("Canon", 6, bytes.begin() + make);
    put(ifd1, 2, 2);
    putEntry(entry(ifd1, 0), 0x0201, longType, 1, thumbnail);
    putEntry(entry(ifd1, 1), 0x0202, longType, 1, 16);
    std::fill_n(bytes.begin() + thumbnail, 16, 0xAB);
}

void ExifBlock::put(std::size_t at, std::uint32_t value, int size) { TestSupport::putNumber(bytes, at, value, size, littleEndian); }

std::uint32_t ExifBlock::get(std::size_t at, int size) const {
    std::uint32_t value = 0;
    // Bytes 01 02 read as 0x0201 in little-endian order and 0x0102 in big-endian order.
    for (int i = 0; i < size; ++i) value |= std::uint32_t{bytes[at + i]} << 8 * (littleEndian ? i : size - 1 - i);
    return value;
}

void ExifBlock::putEntry(std::size_t at, std::uint16_t tag, std::uint16_t type, std::uint32_t count, std::uint32_t value) {
    put(at, tag, 2);
    put(at + 2, type, 2);
    put(at + 4, count, 4);
    put(at + 8, value, 4);
}

ByteKit::Bytes ExifBlock::withoutLocation() const {
    ByteKit::Bytes expected = bytes;
    const auto at = [&](std::size_t offset) { return expected.begin() + static_cast<long>(offset); };
    const std::size_t tableEnd = entry(ifd0, ifd0Entries) + 4;
    // Bytes 58 to 73, the last entry and the link to IFD1, move up to 46. The twelve bytes freed
    // at the end, 62 to 73, are then cleared.
    std::copy(bytes.begin() + static_cast<long>(entry(ifd0, gpsPointerIndex + 1)), bytes.begin() + static_cast<long>(tableEnd),
              at(entry(ifd0, gpsPointerIndex)));
    std::fill(at(tableEnd - 12), at(tableEnd), 0);
    // Only the low byte of the count changes; it comes first in little-endian order and second in
    // big-endian order.
    expected[littleEndian ? ifd0 : ifd0 + 1] = ifd0Entries - 1;
    std::fill(at(gpsDirectory), at(entry(gpsDirectory, 3) + 4), 0);
    std::fill(at(latitude), at(latitude + 24), 0);
    return expected;
}
