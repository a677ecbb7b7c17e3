/*
 * Reads a TIFF header and its directories from bytes in memory, in either byte order. `open`
 * settles the byte order that later reads use, and `directory` checks that a whole table is
 * present before it reads entries through `number`, which checks no bounds itself.
 */
#include "SelvoKit/TIFFView.h"

#include <iterator>

namespace SelvoKit {

std::uint64_t TIFFEntry::typeSize(std::uint16_t type) {
    // Byte, ASCII, short, long, rational, signed byte, undefined, signed short, signed long, signed
    // rational, float, double, IFD.
    static constexpr std::uint8_t sizes[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4};
    return type < std::size(sizes) ? sizes[type] : 0;
}

std::optional<TIFFView> TIFFView::open(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 8) return std::nullopt;
    const bool little = bytes[0] == 'I' && bytes[1] == 'I';
    if (!little && !(bytes[0] == 'M' && bytes[1] == 'M')) return std::nullopt;
    TIFFView view(bytes, little);
    if (view.number(2, 2) != 42) return std::nullopt;
    return view;
}

std::optional<TIFFDirectory> TIFFView::directory(std::uint64_t offset) const {
    // The offset is compared first so that the subtraction cannot wrap; six bytes are an empty
    // table, the count and the next offset.
    if (offset > data.size() || data.size() - offset < 6) return std::nullopt;
    const std::uint64_t count = number(offset, 2);
    // Three entries, for example, need 2 + 36 + 4 = 42 bytes from the offset on.
    if (data.size() - offset < 2 + 12 * count + 4) return std::nullopt;
    TIFFDirectory directory{offset, {}, 0};
    directory.entries.reserve(count);
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint64_t at = offset + 2 + 12 * i;
        const auto tag = static_cast<std::uint16_t>(number(at, 2));
        const auto type = static_cast<std::uint16_t>(number(at + 2, 2));
        directory.entries.push_back({tag, type, number(at + 4, 4), number(at + 8, 4), at});
    }
    directory.next = number(offset + 2 + 12 * count, 4);
    return directory;
}

std::uint32_t TIFFView::number(std::uint64_t at, int size) const {
    std::uint32_t value = 0;
    // `i` counts from the least significant byte: 01 02 gives 0x0201 in little-endian order and
    // 0x0102 in big-endian order.
    for (int i = 0; i < size; ++i) value |= std::uint32_t{data[at + (littleEndian ? i : size - 1 - i)]} << (8 * i);
    return value;
}

void TIFFView::put16(std::span<std::uint8_t> target, std::uint64_t at, std::uint16_t value) const {
    target[at + (littleEndian ? 0 : 1)] = static_cast<std::uint8_t>(value);
    target[at + (littleEndian ? 1 : 0)] = static_cast<std::uint8_t>(value >> 8);
}

} // namespace SelvoKit
