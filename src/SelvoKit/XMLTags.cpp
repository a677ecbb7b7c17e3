/*
 * Scans XML text for its tags and records where each tag and attribute begins and ends. The
 * scanner jumps from one "<" to the next, passes over comments, CDATA, processing instructions and
 * declarations, and gives up on the whole text at the first piece it cannot read. Each step leaves
 * `position` just past what it consumed. End tags are not matched against start tags, so nesting
 * is left unchecked.
 */
#include "SelvoKit/XMLTags.h"

#include <algorithm>

namespace SelvoKit::XMLTags {
namespace {

constexpr std::size_t none = std::string_view::npos;

bool endsName(char c) { return isSpace(c) || c == '/' || c == '>' || c == '='; }

class Scanner {
public:
    explicit Scanner(std::string_view text) : text(text) {}

    // The tags of the whole text, or nothing at the first piece of markup that does not read.
    std::optional<std::vector<Tag>> all() {
        std::vector<Tag> found;
        for (position = text.find('<'); position != none; position = text.find('<', position)) {
            // Comments and CDATA also start with "<!", so they must be tried before the
            // declaration test below.
            if (skipped("<!--", "-->") || skipped("<![CDATA[", "]]>") || skipped("<?", "?>")) continue;
            // `skipped` returns false both for another construct and for an unclosed one; only
            // `failed` tells them apart.
            if (failed) return std::nullopt;
            if (text.substr(position).starts_with("<!")) {
                if (!skipDeclaration()) return std::nullopt;
                continue;
            }
            auto tag = text.substr(position).starts_with("</") ? endTag() : startTag();
            if (!tag) return std::nullopt;
            found.push_back(std::move(*tag));
        }
        return found;
    }

private:
    // Passes over a construct that runs from `open` to `close`; sets `failed` when it is not closed.
    bool skipped(std::string_view open, std::string_view close) {
        if (!text.substr(position).starts_with(open)) return false;
        // The search starts after the opening mark, so the two cannot overlap: "<!-->" does not
        // count as a closed comment.
        const auto closing = text.find(close, position + open.size());
        if (closing == none) {
            failed = true;
            return false;
        }
        position = closing + close.size();
        return true;
    }

    // <!DOCTYPE …> with an internal subset in brackets, quoted texts passed over.
    bool skipDeclaration() {
        // In `<!DOCTYPE a [<!ENTITY b "x>y">]>` the quoted ">" is jumped over, the one ending the
        // entity is ignored at depth 1, and the last one, at depth 0, ends the declaration.
        int depth = 0;
        for (std::size_t i = position + 2; i < text.size(); ++i) {
            const char c = text[i];
            if (c == '"' || c == '\'') {
                i = text.find(c, i + 1);
                if (i == none) return false;
            } else if (c == '[') {
                ++depth;
            } else if (c == ']') {
                --depth;
            } else if (c == '>' && depth <= 0) {
                position = i + 1;
                return true;
            }
        }
        return false;
    }

    // Stops at the first character that cannot continue a name, without checking the others. The
    // result is empty when there is no name at `position`, which callers treat as an error.
    std::string_view name() {
        const auto start = position;
        while (position < text.size() && !endsName(text[position])) ++position;
        return text.substr(start, position - start);
    }

    void skipSpace() {
        while (position < text.size() && isSpace(text[position])) ++position;
    }

    std::optional<Tag> endTag() {
        Tag tag;
        tag.kind = Tag::Kind::end;
        tag.begin = position;
        // The name must follow "</" directly: "</a >" reads, "</ a>" does not.
        position += 2;
        tag.name = name();
        skipSpace();
        if (tag.name.empty() || position >= text.size() || text[position] != '>') return std::nullopt;
        tag.end = ++position;
        return tag;
    }

    std::optional<Tag> startTag() {
        Tag tag;
        tag.begin = position++;
        tag.name = name();
        if (tag.name.empty()) return std::nullopt;
        while (true) {
            // An attribute's range includes the white space before it, so cutting the range leaves
            // a tidy tag. In `<a b="1" c="2">` the first attribute spans 2 to 8, and without it
            // the tag is `<a c="2">`.
            const auto spaceStart = position;
            skipSpace();
            if (position >= text.size()) return std::nullopt;
            if (text[position] == '>' || text.substr(position).starts_with("/>")) {
                tag.kind = text[position] == '>' ? Tag::Kind::start : Tag::Kind::empty;
                position += tag.kind == Tag::Kind::start ? 1 : 2;
                tag.end = position;
                return tag;
            }
            Attribute attribute;
            attribute.begin = spaceStart;
            attribute.name = name();
            skipSpace();
            // A stray "/" not followed by ">" also ends here, since it yields an empty name.
            if (attribute.name.empty() || position >= text.size() || text[position] != '=') return std::nullopt;
            ++position;
            skipSpace();
            if (position >= text.size() || (text[position] != '"' && text[position] != '\'')) return std::nullopt;
            // Only the same kind of quote closes the value, so the other kind may appear inside
            // it.
            const auto closing = text.find(text[position], position + 1);
            if (closing == none) return std::nullopt;
            // The value is the raw text between the quotes, with entities left undecoded.
            attribute.value = text.substr(position + 1, closing - position - 1);
            position = closing + 1;
            attribute.end = position;
            tag.attributes.push_back(attribute);
        }
    }

    std::string_view text;
    std::size_t position = 0;
    bool failed = false;
};

} // namespace

std::optional<std::vector<Tag>> tags(std::string_view text) { return Scanner(text).all(); }

// Returns where the run of white space ending at `position` starts, but not before `floor`: for "a
// b", position 3 and floor 0 give 1.
std::size_t spaceBefore(std::string_view text, std::size_t position, std::size_t floor) {
    while (position > floor && isSpace(text[position - 1])) --position;
    return position;
}

// An empty range counts as only space. `begin` must not exceed the text's size, or `substr`
// throws.
bool onlySpaceBetween(std::string_view text, std::size_t begin, std::size_t end) {
    const auto between = text.substr(begin, end - begin);
    return std::all_of(between.begin(), between.end(), isSpace);
}

} // namespace SelvoKit::XMLTags
