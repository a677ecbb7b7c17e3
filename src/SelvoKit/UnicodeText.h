#pragma once

#include <string>
#include <string_view>

namespace SelvoKit::UnicodeText {

// True when `text` is well-formed UTF-8 (no overlong forms, surrogates or values above U+10FFFF).
bool isValidUTF8(std::string_view text);

// Lower-cased by the Unicode rules of no particular language; `text` is valid UTF-8.
std::string lowerCased(std::string_view text);

// Canonically composed (NFC), so canonically equivalent texts compare equal byte for byte.
std::string composed(std::string_view text);

} // namespace SelvoKit::UnicodeText
