/*
 * Renders a type code as text, tests whether it looks like one, and searches raw bytes for it,
 * taking the most significant byte first throughout.
 */
#include "MediaKit/FourCC.h"

#include <algorithm>

namespace MediaKit {

std::string FourCC::description() const {
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const auto byte = static_cast<std::uint8_t>(value >> shift);
        if (byte < 0x80) {
            text += static_cast<char>(byte);
        } else {
            // Latin-1 bytes from 0x80 up need two UTF-8 bytes: 0xA9 becomes 0xC2 0xA9.
            text += static_cast<char>(0xC0 | (byte >> 6));
            text += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return text;
}

bool FourCC::isPlausible() const {
    for (int shift = 24; shift >= 0; shift -= 8) {
        const auto byte = static_cast<std::uint8_t>(value >> shift);
        if ((byte < 0x20 || byte > 0x7E) && byte != 0xA9) return false;
    }
    return true;
}

std::optional<std::size_t> findCode(std::span<const std::uint8_t> bytes, FourCC code) {
    const std::uint8_t pattern[4] = {static_cast<std::uint8_t>(code.value >> 24), static_cast<std::uint8_t>(code.value >> 16),
                                     static_cast<std::uint8_t>(code.value >> 8), static_cast<std::uint8_t>(code.value)};
    // The search goes byte by byte, so a match can start at any offset, also inside a box's
    // content.
    const auto found = std::search(bytes.begin(), bytes.end(), std::begin(pattern), std::end(pattern));
    if (found == bytes.end()) return std::nullopt;
    return static_cast<std::size_t>(found - bytes.begin());
}

} // namespace MediaKit
