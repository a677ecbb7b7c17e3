#pragma once

#include "ByteKit/Bytes.h"

#include <cstddef>
#include <cstdint>

// A small Exif TIFF block with a location, laid out at fixed offsets so tests can damage any part of it:
// IFD0 (Make, Orientation, Exif pointer, GPS pointer, XPTitle) linking IFD1 (a thumbnail), the Exif
// directory (DateTimeOriginal) and the GPS directory (version, latitude reference inline, latitude out of line).
class ExifBlock {
public:
    static constexpr std::size_t ifd0 = 8, exifDirectory = 100, gpsDirectory = 140, make = 200, ifd1 = 240,
                                 dateTime = 300, latitude = 400, thumbnail = 500, size = 520;
    static constexpr int ifd0Entries = 5, gpsPointerIndex = 3;

    explicit ExifBlock(bool littleEndian);

    // The twelve bytes of a directory's entry.
    static constexpr std::size_t entry(std::size_t directory, int index) { return directory + 2 + 12 * index; }

    void put(std::size_t at, std::uint32_t value, int size);
    std::uint32_t get(std::size_t at, int size) const;
    void putEntry(std::size_t at, std::uint16_t tag, std::uint16_t type, std::uint32_t count, std::uint32_t value);

    // The block as location removal must leave it: IFD0 without its GPS pointer, the GPS data zeroed.
    ByteKit::Bytes withoutLocation() const;

    ByteKit::Bytes bytes;
    const bool littleEndian;
};
