#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace SelvoKit::XMLTags {

// One attribute of a start tag, as it stands in the text (no entity decoding).
struct Attribute {
    std::string_view name;  // qualified name, "xmp:Rating"
    std::string_view value; // between the quotes
    std::size_t begin = 0;  // the white space before the name
    std::size_t end = 0;    // just after the closing quote
};

// One tag of an XML text with its place in it.
struct Tag {
    enum class Kind { start, empty, end }; // <a>, <a/>, </a>

    Kind kind = Kind::start;
    std::string_view name;
    std::vector<Attribute> attributes;
    std::size_t begin = 0; // the "<"
    std::size_t end = 0;   // just after the ">"

    bool opens(std::string_view element) const { return kind == Kind::start && name == element; }
    bool closes(std::string_view element) const { return kind == Kind::end && name == element; }
};

// Every tag of `text` in order, passing over comments, CDATA sections, processing instructions and
// declarations; nothing when the markup cannot be read to its end, so an edit never starts from a misreading.
// A lexical scan for editing a text in place: whether the tags nest is the well-formedness check's job.
std::optional<std::vector<Tag>> tags(std::string_view text);

// True for the four white-space characters of XML.
constexpr bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Where the run of XML white space that ends at `position` begins, not going back before `floor`.
std::size_t spaceBefore(std::string_view text, std::size_t position, std::size_t floor = 0);

// True when the text between two positions is XML white space only.
bool onlySpaceBetween(std::string_view text, std::size_t begin, std::size_t end);

} // namespace SelvoKit::XMLTags
