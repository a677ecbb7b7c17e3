/*
 * Reads and writes the rating kept in a photo's XMP sidecar. Writing loads the existing text,
 * works out the new text and replaces the file atomically, or skips the write when the sidecar
 * already says the same. Ratings are found by plain text search, while merging into an existing
 * text is left to update. Reading takes the same path as far as the parse but turns every standard
 * exception into "no rating".
 */
#include "SelvoKit/XMPSidecar.h"

#include "ByteKit/AtomicFile.h"
#include "ByteKit/FileSource.h"
#include "SelvoKit/FileError.h"
#include "SelvoKit/UnicodeText.h"
#include "SelvoKit/XMLTags.h"
#include "SelvoKit/XMPSidecarFailure.h"

#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <string>

namespace SelvoKit::XMPSidecar {
namespace {

// The attribute form name="value" (either quote, white space allowed around "="), first anywhere in the text.
std::optional<std::string_view> attributeValue(std::string_view text, std::string_view name) {
    for (auto start = text.find(name); start != std::string_view::npos; start = text.find(name, start + 1)) {
        auto position = start + name.size();
        while (position < text.size() && XMLTags::isSpace(text[position])) ++position;
        // The name may be only the start of a longer one: in xmp:RatingPercent="60" a "P" follows
        // "xmp:Rating", so the search goes on.
        if (position >= text.size() || text[position] != '=') continue;
        ++position;
        while (position < text.size() && XMLTags::isSpace(text[position])) ++position;
        if (position >= text.size() || (text[position] != '"' && text[position] != '\'')) continue;
        // The value ends at the same kind of quote that opened it, so the other kind may stand
        // inside.
        const auto end = text.find(text[position], position + 1);
        if (end != std::string_view::npos) return text.substr(position + 1, end - position - 1);
    }
    return std::nullopt;
}

// The element form <name>value</name> whose value holds no "<", first in the text.
std::optional<std::string_view> elementValue(std::string_view text, std::string_view name) {
    // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) about the chained + at -O2.
    std::string open = "<";
    open.append(name).append(">");
    std::string close = "</";
    close.append(name).append(">");
    for (auto start = text.find(open); start != std::string_view::npos; start = text.find(open, start + 1)) {
        const auto valueStart = start + open.size();
        const auto end = text.find('<', valueStart);
        // With no "<" left there can be no later start tag either, so the search ends here.
        if (end == std::string_view::npos) return std::nullopt;
        if (text.substr(end, close.size()) == close) return text.substr(valueStart, end - valueStart);
    }
    return std::nullopt;
}

// A property of the XMP basic namespace under its prefix or the older "xap"; the attribute form wins
// wherever it stands. No entity decoding.
std::optional<std::string_view> basicValue(std::string_view text, std::string_view localName) {
    const std::string current = "xmp:" + std::string(localName);
    const std::string older = "xap:" + std::string(localName);
    // Both prefixes are tried as attributes before either is tried as an element: xap:Rating="2"
    // beside <xmp:Rating>4</xmp:Rating> gives "2". The result is a view into `text`, not into the
    // names built here.
    if (auto value = attributeValue(text, current)) return value;
    if (auto value = attributeValue(text, older)) return value;
    if (auto value = elementValue(text, current)) return value;
    return elementValue(text, older);
}

std::optional<std::string_view> pickValue(std::string_view text) {
    if (auto value = attributeValue(text, "lumivex:Pick")) return value;
    return elementValue(text, "lumivex:Pick");
}

// Length of the horizontal white space (tab, or a Unicode space separator in UTF-8) at `text`'s start.
std::size_t horizontalSpaceAt(std::string_view text) {
    // Line breaks are not in the list, so trimming stops at them.
    static constexpr std::string_view separators[] = {
        " ",   "\t",  "\u00A0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003", "\u2004",
        "\u2005", "\u2006", "\u2007", "\u2008", "\u2009", "\u200A", "\u202F", "\u205F", "\u3000",
    };
    for (const auto separator : separators) {
        if (text.starts_with(separator)) return separator.size();
    }
    return 0;
}

std::string_view trimHorizontalSpace(std::string_view text) {
    while (const auto length = horizontalSpaceAt(text)) text.remove_prefix(length);
    // The end is trimmed by trying the last one, two and three bytes, as no separator is longer in
    // UTF-8. A suffix counts only when one separator fills it exactly; after each cut the search
    // starts again at one byte.
    for (bool trimmed = true; trimmed;) {
        trimmed = false;
        for (std::size_t length = 1; length <= 3 && length <= text.size(); ++length) {
            if (horizontalSpaceAt(text.substr(text.size() - length)) == length) {
                text.remove_suffix(length);
                trimmed = true;
                break;
            }
        }
    }
    return text;
}

// A whole decimal number with an optional sign, within the signed 64-bit range.
std::optional<std::int64_t> wholeNumber(std::string_view text) {
    // from_chars accepts "-" but not "+", so the plus is removed first. "+-3" has to be refused
    // here, or it would then read as -3.
    if (text.starts_with('+')) {
        text.remove_prefix(1);
        if (text.starts_with('-')) return std::nullopt;
    }
    std::int64_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // The number must use up the whole text, so "3.5" is refused, as is a value that overflows 64
    // bits.
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return number;
}

// The rating as a sidecar carries it: a reject keeps no stars.
Rating asStored(Rating rating) {
    // attributes writes -1 for a reject whatever its stars, so they can't be read back. Comparing
    // without this step would rewrite an unchanged sidecar each time.
    if (rating.flag == Rating::Flag::reject) rating.stars = 0;
    return rating;
}

} // namespace

std::filesystem::path url(const std::filesystem::path& file) {
    auto sidecar = file;
    sidecar.replace_extension("xmp");
    return sidecar;
}

void write(const Rating& rating, const std::filesystem::path& file) {
    const auto sidecar = url(file);
    const auto existing = existingText(sidecar);
    const auto text = rewritten(existing, rating, sidecar);
    if (!text) return;
    const auto written = ByteKit::writeAllAtomically({{sidecar, *text, existing.has_value()}});
    if (written.error) throw fileError(written.error, "Couldn't write", sidecar);
}

std::optional<std::string> existingText(const std::filesystem::path& sidecar) {
    struct stat status {};
    // lstat looks at a symbolic link itself, so a link whose target is gone isn't taken for a
    // missing sidecar. Only ENOENT means there is none; other errors throw, so that no fresh
    // packet is made over a file that couldn't be examined.
    if (::lstat(sidecar.c_str(), &status) != 0) {
        if (errno == ENOENT) return std::nullopt;
        throw lastFileError("Couldn't read", sidecar);
    }
    ByteKit::FileSource source(sidecar);
    // Checked before reading, so an oversized file is never loaded into memory.
    if (source.size() > maxReadBytes) throw Failure::notXMP(sidecar);
    const auto bytes = source.read(0, source.size());
    std::string text(bytes.begin(), bytes.end());
    if (!UnicodeText::isValidUTF8(text)) throw Failure::notXMP(sidecar);
    return text;
}

std::optional<std::string> rewritten(const std::optional<std::string>& existing, const Rating& rating,
                                     const std::filesystem::path& sidecar) {
    if (!existing) return fresh(rating);
    // A text with none of the three properties counts as a default rating, so giving it a default
    // rating writes nothing.
    if (parse(*existing).value_or(Rating{}) == asStored(rating)) return std::nullopt;
    auto merged = update(*existing, rating);
    if (merged) return merged;
    // update gives no reason when it fails, so this search picks the error: without a description
    // the text isn't taken for XMP, with one the merge is what failed.
    if (existing->find("<rdf:Description") == std::string::npos) throw Failure::notXMP(sidecar);
    throw Failure::cannotMerge(sidecar);
}

std::optional<Rating> read(const std::filesystem::path& sidecar) {
    try {
        const auto text = existingText(sidecar);
        return text ? parse(*text) : std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<Rating> parse(std::string_view text) {
    const auto stars = basicValue(text, "Rating");
    const auto label = basicValue(text, "Label");
    const auto pick = pickValue(text);
    if (!stars && !label && !pick) return std::nullopt;

    Rating rating;
    if (stars) {
        // Any negative number is a reject and anything above 5 becomes 5: "-1" rejects, "7" gives
        // five stars. A value that isn't a whole number leaves the default stars.
        if (const auto number = wholeNumber(trimHorizontalSpace(*stars))) {
            if (*number < 0) rating.flag = Rating::Flag::reject;
            else rating.stars = std::min<std::int64_t>(*number, 5);
        }
    }
    if (label) rating.label = fromRaw<Rating::Label>(*label).value_or(Rating::Label::none);
    // Only the exact value "1" is a pick, and a reject from the rating wins over it, which is why
    // the stars are read first.
    if (pick && *pick == "1" && rating.flag != Rating::Flag::reject) rating.flag = Rating::Flag::pick;
    return rating;
}

} // namespace SelvoKit::XMPSidecar
