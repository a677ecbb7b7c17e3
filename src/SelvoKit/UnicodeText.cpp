/*
 * Checks, normalises and cuts UTF-8 text, leaving the Unicode rules to ICU. Lower-casing and
 * composing take a short path for ASCII and otherwise go through ICU's UTF-16 strings and back.
 * Cutting and trimming work on the UTF-8 bytes directly, so their positions can be used on the
 * original text.
 */
#include "SelvoKit/UnicodeText.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <memory>

namespace SelvoKit::UnicodeText {
namespace {

icu::UnicodeString unicode(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

} // namespace

bool isASCII(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The lead byte gives the length and the top bits, and each following byte adds six more: E2 82 AC
// becomes 0x20AC. C0 and C1 could only begin overlong forms, and F5 and above only values past
// U+10FFFF, so they are refused as leads.
bool isValidUTF8(std::string_view text) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    for (std::size_t i = 0; i < size;) {
        const unsigned char lead = bytes[i];
        std::size_t length = 0;
        char32_t value = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            value = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            value = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            value = lead & 0x07;
        } else {
            return false;
        }
        // Comparing with the bytes left keeps the loop below from reading past the end of a
        // cut-off sequence.
        if (size - i < length) return false;
        for (std::size_t k = 1; k < length; ++k) {
            if ((bytes[i + k] & 0xC0) != 0x80) return false;
            value = value << 6 | (bytes[i + k] & 0x3F);
        }
        // Two-byte forms need no test here, as their overlong leads were refused above. E0 80 80
        // passes the loop but yields 0, below 0x800, and is refused.
        const bool overlong = (length == 3 && value < 0x800) || (length == 4 && value < 0x10000);
        if (overlong || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF) return false;
        i += length;
    }
    return true;
}

std::string lowerCased(std::string_view text) {
    std::string lower;
    appendLowerCased(text, lower);
    return lower;
}

void appendLowerCased(std::string_view text, std::string& out) {
    if (isASCII(text)) {
        const std::size_t start = out.size();
        out.resize(start + text.size());
        std::transform(text.begin(), text.end(), out.begin() + static_cast<std::ptrdiff_t>(start),
                       [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
        return;
    }
    // The root locale keeps the result independent of the user's language, so "I" becomes "i"
    // under a Turkish locale too.
    unicode(text).toLower(icu::Locale::getRoot()).toUTF8String(out); // appends
}

// ASCII text is already in NFC. When ICU reports a failure the text comes back as it was, so a
// caller cannot tell that it was not composed.
std::string composed(std::string_view text) {
    if (isASCII(text)) return std::string(text);
    UErrorCode status = U_ZERO_ERROR;
    // ICU owns this shared instance; it must not be deleted.
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status)) return std::string(text);
    const icu::UnicodeString normalized = nfc->normalize(unicode(text), status);
    if (U_FAILURE(status)) return std::string(text);
    std::string result;
    normalized.toUTF8String(result);
    return result;
}

std::string repaired(std::string_view bytes) {
    if (isValidUTF8(bytes)) return std::string(bytes);
    std::string result;
    unicode(bytes).toUTF8String(result); // ICU decodes each ill-formed sequence as U+FFFD
    return result;
}

std::string prefix(std::string_view text, std::size_t characters) {
    if (text.size() <= characters) return std::string(text); // a character takes at least one byte
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> breaks(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    // Iterating over a UText makes the boundaries byte offsets into `text`. For "e", U+0301 and
    // "x", four bytes in all, a limit of one character gives boundary 3, which keeps the accent
    // with its letter.
    UText* utext = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
    if (U_FAILURE(status) || !breaks) {
        // Closing accepts the null that ICU returns when opening failed.
        utext_close(utext);
        return std::string(text);
    }
    breaks->setText(utext, status);
    std::size_t end = text.size();
    if (U_SUCCESS(status)) {
        breaks->first();
        const int32_t boundary = breaks->next(static_cast<int32_t>(std::min<std::size_t>(characters, INT32_MAX)));
        // DONE means the text has fewer characters than asked for, so `end` stays at the whole
        // size.
        if (boundary != icu::BreakIterator::DONE) end = static_cast<std::size_t>(boundary); // a UTF-8 offset
    }
    breaks.reset();
    utext_close(utext);
    return std::string(text.substr(0, end));
}

std::string trimmed(std::string_view text) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(std::min<std::size_t>(text.size(), INT32_MAX));
    int32_t start = 0;
    while (start < length) {
        int32_t next = start;
        UChar32 c = 0;
        U8_NEXT(bytes, next, length, c);
        // `start` moves only after the character proves to be white space, so the first other
        // character is kept whole. An ill-formed sequence gives a negative `c` and ends the
        // trimming.
        if (c < 0 || !u_isUWhiteSpace(c)) break;
        start = next;
    }
    int32_t end = length;
    // For the bytes 20 C2 A0 68 69 20, `start` has reached 3 and `end` goes from 6 to 5, leaving
    // "hi". Text of white space alone skips this loop and gives an empty string.
    while (end > start) {
        int32_t previous = end;
        UChar32 c = 0;
        U8_PREV(bytes, 0, previous, c);
        if (c < 0 || !u_isUWhiteSpace(c)) break;
        end = previous;
    }
    return std::string(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)));
}

} // namespace SelvoKit::UnicodeText
