/*
 * Orders file names by ICU collation keys, which compare as plain bytes. The constructor sets up
 * the collator, `appendSortKey` turns text into a key with it, and `sortKey` and the comparison
 * build on that. Callers sorting many names can keep the keys instead of having both rebuilt at
 * every comparison.
 */
#include "SelvoKit/FileBrowserOrder.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/ustring.h>

#include <array>
#include <cstdlib>
#include <vector>

namespace SelvoKit {

// The first variable that is set and not empty decides, even when it names C or POSIX, which give
// the empty string and so the root order. "de_DE.UTF-8" becomes "de_DE".
std::string FileBrowserOrder::localeFromEnvironment() {
    for (const char* name : {"LC_ALL", "LC_COLLATE", "LANG"}) {
        const char* value = std::getenv(name);
        if (!value || !*value) continue;
        std::string locale = value;
        locale = locale.substr(0, locale.find_first_of(".@"));
        return locale == "C" || locale == "POSIX" ? std::string() : locale;
    }
    return {};
}

FileBrowserOrder::FileBrowserOrder(const std::string& locale) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale icuLocale = locale.empty() ? icu::Locale::getRoot() : icu::Locale(locale.c_str());
    collator.reset(icu::Collator::createInstance(icuLocale, status));
    if (U_FAILURE(status) || !collator) {
        status = U_ZERO_ERROR;
        collator.reset(icu::Collator::createInstance(icu::Locale::getRoot(), status));
    }
    // Secondary strength: accents count, case and width do not.
    collator->setStrength(icu::Collator::SECONDARY);
    // Runs of digits compare by their value, so "IMG_9" comes before "IMG_10".
    collator->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
}

FileBrowserOrder::~FileBrowserOrder() = default;

std::string FileBrowserOrder::sortKey(std::string_view text) const {
    std::string key;
    appendSortKey(text, key);
    return key;
}

void FileBrowserOrder::appendSortKey(std::string_view text, std::string& keys) const {
    // UTF-16 on the stack for texts of ordinary length; invalid UTF-8 reads as U+FFFD.
    std::array<UChar, 256> stack;
    std::vector<UChar> heap;
    UChar* units = stack.data();
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    const auto convert = [&](UChar* destination, int32_t capacity) {
        status = U_ZERO_ERROR;
        u_strFromUTF8WithSub(destination, capacity, &length, text.data(), static_cast<int32_t>(text.size()), 0xFFFD,
                             nullptr, &status);
    };
    convert(units, static_cast<int32_t>(stack.size()));
    // The first attempt reports the full length even when it does not fit. Exactly 256 units fit
    // without a terminator, which ICU reports as a warning; the heap buffer has room for it.
    if (status == U_BUFFER_OVERFLOW_ERROR || status == U_STRING_NOT_TERMINATED_WARNING) {
        heap.resize(static_cast<std::size_t>(length) + 1);
        units = heap.data();
        convert(units, static_cast<int32_t>(heap.size()));
    }
    // Text that cannot be converted gets the key of an empty text.
    if (U_FAILURE(status)) length = 0;

    const std::size_t start = keys.size();
    // A first guess; `getSortKey` returns the size it needs, so a second round fits. Bytes already
    // in `keys` before `start` stay untouched.
    std::size_t room = 4 * static_cast<std::size_t>(length) + 16;
    for (;;) {
        keys.resize(start + room);
        const int32_t written = collator->getSortKey(units, length, reinterpret_cast<uint8_t*>(keys.data() + start),
                                                     static_cast<int32_t>(room));
        if (written <= static_cast<int32_t>(room)) {
            keys.resize(start + (written > 0 ? static_cast<std::size_t>(written - 1) : 0)); // without the closing zero
            return;
        }
        room = static_cast<std::size_t>(written);
    }
}

bool FileBrowserOrder::operator()(std::string_view a, std::string_view b) const {
    const std::string keyA = sortKey(a), keyB = sortKey(b);
    // Names differing only in case have equal keys; comparing the raw bytes then puts "A.jpg"
    // before "a.jpg" and leaves only identical names equal.
    return keyA != keyB ? keyA < keyB : a < b;
}

} // namespace SelvoKit
