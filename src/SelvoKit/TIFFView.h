#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace SelvoKit {

// One entry of a TIFF image directory.
struct TIFFEntry {
    std::uint16_t tag = 0;
    std::uint16_t type = 0;
    std::uint32_t count = 0;
    std::uint32_t value = 0;    // the value field: the value itself when it fits in four bytes, else its offset
    std::uint64_t position = 0; // where the entry's twelve bytes start

    // The bytes of one value of a type; 0 for an unknown type.
    static std::uint64_t typeSize(std::uint16_t type);
    // The bytes of the value (0 for an unknown type), counted in 64 bits so no count overflows.
    std::uint64_t valueSize() const { return typeSize(type) * count; }
    bool isInline() const { return valueSize() <= 4; }
};

// One image directory: its entry count, the entries and the offset of the next directory.
struct TIFFDirectory {
    std::uint64_t offset = 0;
    std::vector<TIFFEntry> entries;
    std::uint32_t next = 0;

    std::uint64_t size() const { return 2 + 12 * static_cast<std::uint64_t>(entries.size()) + 4; }
};

// A TIFF structure held in memory (an Exif block, an MPF index), its offsets counting from its header.
class TIFFView {
public:
    // Nothing unless the bytes start with a TIFF header: "II" or "MM", then 42 in that byte order.
    static std::optional<TIFFView> open(std::span<const std::uint8_t> bytes);

    std::span<const std::uint8_t> bytes() const { return data; }
    std::uint32_t firstDirectory() const { return number(4, 4); }

    // The directory at an offset; nothing when its table does not lie wholly inside the bytes.
    std::optional<TIFFDirectory> directory(std::uint64_t offset) const;

    // A 16- or 32-bit number in the structure's byte order; the caller makes sure the bytes are there.
    std::uint32_t number(std::uint64_t at, int size) const;
    void put16(std::span<std::uint8_t> target, std::uint64_t at, std::uint16_t value) const;

private:
    TIFFView(std::span<const std::uint8_t> bytes, bool littleEndian) : data(bytes), littleEndian(littleEndian) {}

    std::span<const std::uint8_t> data;
    bool littleEndian;
};

} // namespace SelvoKit
