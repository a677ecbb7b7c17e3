#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace SelvoKit::UnicodeText {

// True when `text` is well-formed UTF-8 (no overlong forms, surrogates or values above U+10FFFF).
bool isValidUTF8(std::string_view text);

// True when every byte of `text` is ASCII.
bool isASCII(std::string_view text);

// Lower-cased by the Unicode rules of no particular language; `text` is valid UTF-8.
std::string lowerCased(std::string_view text);
// The same, appended to `out`.
void appendLowerCased(std::string_view text, std::string& out);

// Canonically composed (NFC), so canonically equivalent texts compare equal byte for byte.
std::string composed(std::string_view text);

// Bytes read as UTF-8, each ill-formed sequence replaced by U+FFFD.
std::string repaired(std::string_view bytes);

// The first `characters` user-perceived characters (extended grapheme clusters) of valid UTF-8 `text`; the
// whole text when it is not longer.
std::string prefix(std::string_view text, std::size_t characters);

// `text` without Unicode white space (line breaks included) at either end; `text` is valid UTF-8.
std::string trimmed(std::string_view text);

} // namespace SelvoKit::UnicodeText
