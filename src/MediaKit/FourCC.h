#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace MediaKit {

// A four-character type code (box types, codecs, handlers), first character in the most significant byte.
struct FourCC {
    std::uint32_t value = 0;

    constexpr FourCC() = default;
    constexpr explicit FourCC(std::uint32_t code) : value(code) {}

    // From text such as "moov": the first four UTF-8 bytes shifted in from the right, so shorter texts stay
    // right-aligned ("ab" is 0x6162).
    constexpr FourCC(std::string_view text) {
        for (std::size_t i = 0; i < text.size() && i < 4; ++i)
            value = (value << 8) | static_cast<std::uint8_t>(text[i]);
    }
    constexpr FourCC(const char* text) : FourCC(std::string_view(text)) {}

    // The four bytes decoded as ISO Latin-1, as UTF-8 text.
    std::string description() const;

    // Each byte printable ASCII or 0xA9 (the © that starts QuickTime metadata names).
    bool isPlausible() const;

    friend constexpr bool operator==(FourCC, FourCC) = default;
};

// Where the code's four bytes first stand in `bytes`, as a box type does after its size.
std::optional<std::size_t> findCode(std::span<const std::uint8_t> bytes, FourCC code);

} // namespace MediaKit

template <>
struct std::hash<MediaKit::FourCC> {
    std::size_t operator()(MediaKit::FourCC code) const noexcept { return std::hash<std::uint32_t>{}(code.value); }
};
