#include "SelvoKit/XMPSidecar.h"

#include "ByteKit/FileSource.h"
#include "SelvoKit/UnicodeText.h"

#include <charconv>
#include <string>

namespace SelvoKit::XMPSidecar {
namespace {

// The value of a property: the first attribute form name="value" anywhere in the text, else the first element
// form <name>value</name> whose value holds no "<". No entity decoding.
std::optional<std::string_view> propertyValue(std::string_view text, std::string_view name) {
    const std::string attribute = std::string(name) + "=\"";
    if (const auto start = text.find(attribute); start != std::string_view::npos) {
        const auto valueStart = start + attribute.size();
        // A quote closes the first attribute if any quote follows at all.
        if (const auto end = text.find('"', valueStart); end != std::string_view::npos)
            return text.substr(valueStart, end - valueStart);
    }
    const std::string open = "<" + std::string(name) + ">";
    const std::string close = "</" + std::string(name) + ">";
    for (auto start = text.find(open); start != std::string_view::npos; start = text.find(open, start + 1)) {
        const auto valueStart = start + open.size();
        const auto end = text.find('<', valueStart);
        if (end == std::string_view::npos) return std::nullopt;
        if (text.substr(end, close.size()) == close) return text.substr(valueStart, end - valueStart);
    }
    return std::nullopt;
}

// Length of the horizontal white space (tab, or a Unicode space separator in UTF-8) at `text`'s start.
std::size_t horizontalSpaceAt(std::string_view text) {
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
    if (text.starts_with('+')) {
        text.remove_prefix(1);
        if (text.starts_with('-')) return std::nullopt;
    }
    std::int64_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return number;
}

} // namespace

std::filesystem::path url(const std::filesystem::path& file) {
    auto sidecar = file;
    sidecar.replace_extension("xmp");
    return sidecar;
}

std::optional<Rating> read(const std::filesystem::path& sidecar) {
    try {
        ByteKit::FileSource source(sidecar);
        if (source.size() > maxReadBytes) return std::nullopt;
        const auto bytes = source.read(0, source.size());
        const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        if (!UnicodeText::isValidUTF8(text)) return std::nullopt;
        return parse(text);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<Rating> parse(std::string_view text) {
    const auto stars = propertyValue(text, "xmp:Rating");
    const auto label = propertyValue(text, "xmp:Label");
    const auto pick = propertyValue(text, "lumivex:Pick");
    if (!stars && !label && !pick) return std::nullopt;

    Rating rating;
    if (stars) {
        if (const auto number = wholeNumber(trimHorizontalSpace(*stars))) {
            if (*number < 0) rating.flag = Rating::Flag::reject;
            else rating.stars = std::min<std::int64_t>(*number, 5);
        }
    }
    if (label) rating.label = fromRaw<Rating::Label>(*label).value_or(Rating::Label::none);
    if (pick && *pick == "1" && rating.flag != Rating::Flag::reject) rating.flag = Rating::Flag::pick;
    return rating;
}

} // namespace SelvoKit::XMPSidecar
