#include "MediaKit/FourCC.h"

namespace MediaKit {

std::string FourCC::description() const {
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const auto byte = static_cast<std::uint8_t>(value >> shift);
        if (byte < 0x80) {
            text += static_cast<char>(byte);
        } else {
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

} // namespace MediaKit
