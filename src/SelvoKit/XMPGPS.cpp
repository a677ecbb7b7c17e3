/*
 * Erases location data from an XMP packet without moving a byte. A namespace-aware expat parse
 * finds the Exif GPS attributes and elements by namespace, and its callbacks record their byte
 * ranges in one shared state object. Expat doesn't report where an attribute stands, so the start
 * tag's own text is scanned again for it. The packet is overwritten only after the whole parse has
 * succeeded, so a failure on the way leaves it untouched.
 */
#include "SelvoKit/XMPGPS.h"

#include "SelvoKit/XMLTags.h"

#include <expat.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace SelvoKit::XMPGPS {
namespace {

constexpr std::string_view exifNamespace = "http://ns.adobe.com/exif/1.0/";
// Between the namespace, the local name and the prefix of the names expat reports; no XML name or
// namespace name can hold it.
constexpr char separator = '\x01';

// A half-open byte range, counted from the start of the packet.
struct Span {
    std::size_t begin = 0;
    std::size_t end = 0;
};

struct Name {
    std::string_view space, local, prefix;
};

// Takes apart what expat reports: namespace, local name and prefix, or namespace and local name
// when there is no prefix, or a bare name outside any namespace. Without a second separator the
// length passed to substr is huge, and substr cuts it to the rest of the name.
Name split(std::string_view name) {
    const auto first = name.find(separator);
    if (first == std::string_view::npos) return {{}, name, {}};
    const auto second = name.find(separator, first + 1);
    return {name.substr(0, first), name.substr(first + 1, second - first - 1),
            second == std::string_view::npos ? std::string_view() : name.substr(second + 1)};
}

bool isLocation(const Name& name) { return name.space == exifNamespace && name.local.starts_with("GPS"); }

// Where the attribute written as `qualified` stands in a start tag, from its name to its closing quote.
std::optional<Span> attributeIn(std::string_view tag, std::size_t tagStart, std::string_view qualified) {
    const auto tags = XMLTags::tags(tag);
    if (!tags || tags->empty()) return std::nullopt;
    for (const auto& attribute : tags->front().attributes) {
        if (attribute.name != qualified) continue;
        // The name is a view into `tag`, so the distance between the two pointers is its offset
        // there. Starting here rather than at attribute.begin leaves the white space before the
        // name as it was.
        const auto nameStart = static_cast<std::size_t>(attribute.name.data() - tag.data());
        return Span{tagStart + nameStart, tagStart + attribute.end};
    }
    return std::nullopt;
}

// State shared by the expat callbacks. The spans are offsets into `text`, which starts at the
// packet's first byte, so they hold for the packet too.
struct Blanking {
    XML_Parser parser = nullptr;
    std::string_view text;
    std::vector<Span> spans;
    int depthInElement = 0; // inside a location element: how deep
    std::size_t elementStart = 0;
    std::size_t startTagEnd = 0;
    bool failed = false;

    void fail() {
        failed = true;
        XML_StopParser(parser, XML_FALSE);
    }
};

void onStart(void* data, const XML_Char* name, const XML_Char** attributes) {
    auto& blanking = *static_cast<Blanking*>(data);
    // Inside a location element only the depth is kept, since the whole element will be blanked.
    // With one child the depth runs 1, 2, 1, 0, and the 0 marks the matching end tag.
    if (blanking.depthInElement > 0) {
        ++blanking.depthInElement;
        return;
    }
    const auto start = static_cast<std::size_t>(XML_GetCurrentByteIndex(blanking.parser));
    const auto length = static_cast<std::size_t>(XML_GetCurrentByteCount(blanking.parser));
    if (isLocation(split(name))) {
        blanking.depthInElement = 1;
        blanking.elementStart = start;
        blanking.startTagEnd = start + length;
        return;
    }
    for (const XML_Char** attribute = attributes; *attribute; attribute += 2) {
        const Name attributeName = split(*attribute);
        if (!isLocation(attributeName)) continue;
        // An attribute without a prefix is in no namespace, so a location attribute has one and
        // its written name can be put together again.
        const std::string qualified = std::string(attributeName.prefix) + ":" + std::string(attributeName.local);
        const auto span = attributeIn(blanking.text.substr(start, length), start, qualified);
        if (!span) return blanking.fail();
        blanking.spans.push_back(*span);
    }
}

void onEnd(void* data, const XML_Char*) {
    auto& blanking = *static_cast<Blanking*>(data);
    // Depth 0 means an element outside any location, which needs nothing; a depth still above 0
    // after the decrement means a nested element has ended.
    if (blanking.depthInElement == 0 || --blanking.depthInElement > 0) return;
    const auto length = static_cast<std::size_t>(XML_GetCurrentByteCount(blanking.parser));
    // An empty-element tag reports its end with no bytes of its own.
    const std::size_t end = length == 0 ? blanking.startTagEnd
                                        : static_cast<std::size_t>(XML_GetCurrentByteIndex(blanking.parser)) + length;
    blanking.spans.push_back({blanking.elementStart, end});
}

void onDocumentType(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
    static_cast<Blanking*>(data)->fail(); // no packet has one; entities are not expanded into it
}

} // namespace

bool blank(std::span<std::uint8_t> packet) {
    std::string_view text(reinterpret_cast<const char*>(packet.data()), packet.size());
    if (text.find("GPS") == std::string_view::npos) return true;
    // Some writers pad the packet's segment with zeros after its end.
    while (!text.empty() && text.back() == '\0') text.remove_suffix(1);

    const std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser(XML_ParserCreateNS("UTF-8", separator),
                                                                            &XML_ParserFree);
    if (!parser) return false;
    Blanking blanking;
    blanking.parser = parser.get();
    blanking.text = text;
    XML_SetUserData(parser.get(), &blanking);
    // Without triplets the prefix would be empty, attributeIn would look for ":GPSLatitude", and a
    // packet with such an attribute would be refused.
    XML_SetReturnNSTriplet(parser.get(), XML_TRUE);
    XML_SetElementHandler(parser.get(), onStart, onEnd);
    XML_SetStartDoctypeDeclHandler(parser.get(), onDocumentType);
    // XML_Parse takes its length as an int, so a longer text would be cut short by the cast.
    if (text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return false;
    const auto status = XML_Parse(parser.get(), text.data(), static_cast<int>(text.size()), XML_TRUE);
    if (status != XML_STATUS_OK || blanking.failed) return false;

    for (const Span span : blanking.spans) {
        std::fill(packet.begin() + static_cast<std::ptrdiff_t>(span.begin),
                  packet.begin() + static_cast<std::ptrdiff_t>(span.end), ' ');
    }
    return true;
}

} // namespace SelvoKit::XMPGPS
