// The text of a sidecar: a fresh packet, and a rating merged into an existing one.
#include "SelvoKit/WellFormedXML.h"
#include "SelvoKit/XMLTags.h"
#include "SelvoKit/XMPSidecar.h"

#include <algorithm>

namespace SelvoKit::XMPSidecar {
namespace {

using XMLTags::Tag;

constexpr std::string_view descriptionName = "rdf:Description";

std::string_view keyword(Rating::Flag flag) { return flag == Rating::Flag::pick ? pickKeyword : rejectKeyword; }

std::string subjectBag(Rating::Flag flag) {
    return "<dc:subject><rdf:Bag><rdf:li>" + std::string(keyword(flag)) + "</rdf:li></rdf:Bag></dc:subject>";
}

// Which of a sidecar's properties are the system's own, to be replaced. A label the system cannot read
// ("Orange") belongs to another application and stays unless the new rating brings a label of its own.
class OwnProperties {
public:
    explicit OwnProperties(const Rating& rating) : keepForeignLabels(rating.label == Rating::Label::none) {}

    bool includes(std::string_view name, std::string_view value) const {
        if (name == "xmp:Rating" || name == "xap:Rating" || name == "lumivex:Pick") return true;
        if (name == "xmp:Label" || name == "xap:Label")
            return !keepForeignLabels || fromRaw<Rating::Label>(value).has_value();
        return false;
    }

    static bool isKeyword(std::string_view name, std::string_view value) {
        return name == "rdf:li" && (value == pickKeyword || value == rejectKeyword);
    }

private:
    bool keepForeignLabels;
};

// Pieces of a text to cut out, gathered in order; each begins no earlier than the one before ends.
class Cuts {
public:
    void add(std::size_t begin, std::size_t end) {
        pieces.push_back({std::max(begin, reached), end});
        reached = end;
    }
    std::size_t reachedSoFar() const { return reached; }

    std::string appliedTo(std::string_view text) const {
        std::string result;
        result.reserve(text.size());
        std::size_t kept = 0;
        for (const auto& [begin, end] : pieces) {
            result.append(text.substr(kept, begin - kept));
            kept = end;
        }
        result.append(text.substr(kept));
        return result;
    }

private:
    std::vector<std::pair<std::size_t, std::size_t>> pieces;
    std::size_t reached = 0;
};

// True when tags[i] is a bare start tag <name> followed by text without markup and its own end tag.
bool isSimpleElement(std::string_view text, const std::vector<Tag>& tags, std::size_t i) {
    const Tag& tag = tags[i];
    if (tag.kind != Tag::Kind::start || !tag.attributes.empty() || i + 1 >= tags.size()) return false;
    const Tag& next = tags[i + 1];
    return next.closes(tag.name) && text.substr(tag.end, next.begin - tag.end).find('<') == std::string_view::npos;
}

// The own properties in attribute and element form and the own keywords, each with the white space before it.
std::optional<std::string> withoutOwnProperties(std::string_view text, const OwnProperties& own) {
    const auto tags = XMLTags::tags(text);
    if (!tags) return std::nullopt;
    Cuts cuts;
    for (std::size_t i = 0; i < tags->size(); ++i) {
        const Tag& tag = (*tags)[i];
        if (tag.begin < cuts.reachedSoFar()) continue;
        for (const auto& attribute : tag.attributes) {
            if (own.includes(attribute.name, attribute.value)) cuts.add(attribute.begin, attribute.end);
        }
        if (!isSimpleElement(text, *tags, i)) continue;
        const Tag& close = (*tags)[i + 1];
        const auto value = text.substr(tag.end, close.begin - tag.end);
        if (own.includes(tag.name, value) || OwnProperties::isKeyword(tag.name, value))
            cuts.add(XMLTags::spaceBefore(text, tag.begin, cuts.reachedSoFar()), close.end);
    }
    return cuts.appliedTo(text);
}

bool isBare(const Tag& tag, Tag::Kind kind, std::string_view name) {
    return tag.kind == kind && tag.name == name && tag.attributes.empty();
}

// The last tag of an empty subject bag that begins at tags[i] (<dc:subject><rdf:Bag></rdf:Bag></dc:subject>,
// or with <rdf:Bag/>, white space between), if one begins there.
std::optional<std::size_t> emptySubjectEnd(std::string_view text, const std::vector<Tag>& tags, std::size_t i) {
    const auto is = [&](std::size_t k, Tag::Kind kind, std::string_view name) {
        return k < tags.size() && isBare(tags[k], kind, name);
    };
    if (!is(i, Tag::Kind::start, "dc:subject")) return std::nullopt;
    std::size_t last = 0;
    if (is(i + 1, Tag::Kind::empty, "rdf:Bag")) last = i + 2;
    else if (is(i + 1, Tag::Kind::start, "rdf:Bag") && is(i + 2, Tag::Kind::end, "rdf:Bag")) last = i + 3;
    else return std::nullopt;
    if (!is(last, Tag::Kind::end, "dc:subject")) return std::nullopt;
    for (std::size_t k = i; k < last; ++k) {
        if (!XMLTags::onlySpaceBetween(text, tags[k].end, tags[k + 1].begin)) return std::nullopt;
    }
    return last;
}

// Every empty subject bag, with the white space before it.
std::optional<std::string> withoutEmptySubjects(std::string_view text) {
    const auto tags = XMLTags::tags(text);
    if (!tags) return std::nullopt;
    Cuts cuts;
    for (std::size_t i = 0; i < tags->size(); ++i) {
        if ((*tags)[i].begin < cuts.reachedSoFar()) continue;
        if (const auto last = emptySubjectEnd(text, *tags, i))
            cuts.add(XMLTags::spaceBefore(text, (*tags)[i].begin, cuts.reachedSoFar()), (*tags)[*last].end);
    }
    return cuts.appliedTo(text);
}

// The first rdf:Description and the elements it lies in, outermost first.
struct Description {
    const Tag* tag = nullptr;
    std::vector<const Tag*> ancestors;
};

std::optional<Description> firstDescription(const std::vector<Tag>& tags) {
    std::vector<const Tag*> open;
    for (const auto& tag : tags) {
        if (tag.name == descriptionName && tag.kind != Tag::Kind::end) return Description{&tag, open};
        if (tag.kind == Tag::Kind::start) open.push_back(&tag);
        else if (tag.kind == Tag::Kind::end && !open.empty()) open.pop_back();
    }
    return std::nullopt;
}

// How a prefix stands on the description: bound to the wanted namespace there or above it, free to be
// declared, or bound to another namespace on the description itself (where a second declaration would
// break the XML).
enum class Binding { declared, missing, conflicting };

Binding binding(const Description& description, std::string_view prefix, std::string_view uri) {
    const std::string attribute = "xmlns:" + std::string(prefix);
    const auto declaration = [&](const Tag& tag) -> const XMLTags::Attribute* {
        const auto found = std::find_if(tag.attributes.begin(), tag.attributes.end(),
                                        [&](const auto& candidate) { return candidate.name == attribute; });
        return found == tag.attributes.end() ? nullptr : &*found;
    };
    if (const auto* own = declaration(*description.tag))
        return own->value == uri ? Binding::declared : Binding::conflicting;
    for (auto it = description.ancestors.rbegin(); it != description.ancestors.rend(); ++it) {
        if (const auto* inherited = declaration(**it))
            return inherited->value == uri ? Binding::declared : Binding::missing;
    }
    return Binding::missing;
}

// The declarations the description still lacks for `rating`, then its attributes; nothing on a conflict.
std::optional<std::string> insertion(const Description& description, const Rating& rating) {
    struct Needed {
        std::string_view prefix;
        std::string_view uri;
        bool wanted;
    };
    const Needed namespaces[] = {
        {"xmp", xmpNamespace, true},
        {"lumivex", ownNamespace, rating.flag == Rating::Flag::pick},
        {"dc", dcNamespace, rating.flag != Rating::Flag::none},
    };
    std::string text;
    for (const auto& [prefix, uri, wanted] : namespaces) {
        if (!wanted) continue;
        switch (binding(description, prefix, uri)) {
        case Binding::declared:
            break;
        case Binding::missing:
            text += " xmlns:" + std::string(prefix) + "=\"" + std::string(uri) + "\"";
            break;
        case Binding::conflicting:
            return std::nullopt;
        }
    }
    return text + attributes(rating);
}

// The keyword as the first item of the existing subject bag, or in a new bag at the front of the description.
// A subject that is not a bag is left as it is, without the keyword.
std::optional<std::string> withKeyword(std::string text, Rating::Flag flag) {
    const auto found = XMLTags::tags(text);
    if (!found) return std::nullopt;
    const auto& tags = *found;
    const auto subject = std::find_if(tags.begin(), tags.end(),
                                      [](const Tag& tag) { return isBare(tag, Tag::Kind::start, "dc:subject"); });
    if (subject != tags.end()) {
        const auto bag = subject + 1;
        if (bag != tags.end() && isBare(*bag, Tag::Kind::start, "rdf:Bag") &&
            XMLTags::onlySpaceBetween(text, subject->end, bag->begin))
            text.insert(bag->end, "<rdf:li>" + std::string(keyword(flag)) + "</rdf:li>");
        return text;
    }
    const auto description = firstDescription(tags);
    if (!description) return std::nullopt;
    const std::string bag = "\n   " + subjectBag(flag);
    if (description->tag->kind == Tag::Kind::empty)
        text.replace(description->tag->end - 2, 2, ">" + bag + "\n  </" + std::string(descriptionName) + ">");
    else
        text.insert(description->tag->end, bag);
    return text;
}

} // namespace

std::string attributes(const Rating& rating) {
    const auto stars = rating.flag == Rating::Flag::reject ? std::int64_t{-1} : rating.stars;
    std::string text = " xmp:Rating=\"" + std::to_string(stars) + "\"";
    if (rating.label != Rating::Label::none) text += " xmp:Label=\"" + std::string(toRaw(rating.label)) + "\"";
    if (rating.flag == Rating::Flag::pick) text += " lumivex:Pick=\"1\"";
    return text;
}

std::string fresh(const Rating& rating) {
    std::string text;
    text += "<x:xmpmeta xmlns:x=\"" + std::string(metaNamespace) + "\" x:xmptk=\"Lumivex Selvo\">\n";
    text += " <rdf:RDF xmlns:rdf=\"" + std::string(rdfNamespace) + "\">\n";
    text += "  <rdf:Description rdf:about=\"\"\n";
    text += "    xmlns:xmp=\"" + std::string(xmpNamespace) + "\"\n";
    text += "    xmlns:dc=\"" + std::string(dcNamespace) + "\"\n";
    text += "    xmlns:lumivex=\"" + std::string(ownNamespace) + "\"" + attributes(rating) + ">\n";
    if (rating.flag != Rating::Flag::none) text += "   " + subjectBag(rating.flag) + "\n";
    text += "  </rdf:Description>\n";
    text += " </rdf:RDF>\n";
    text += "</x:xmpmeta>\n";
    return text;
}

std::optional<std::string> update(std::string_view text, const Rating& rating) {
    auto edited = withoutOwnProperties(text, OwnProperties(rating));
    if (edited) edited = withoutEmptySubjects(*edited);
    if (!edited) return std::nullopt;

    const auto tags = XMLTags::tags(*edited);
    const auto description = tags ? firstDescription(*tags) : std::nullopt;
    if (!description) return std::nullopt;
    const auto inserted = insertion(*description, rating);
    if (!inserted) return std::nullopt;
    edited->insert(description->tag->begin + 1 + descriptionName.size(), *inserted);

    if (rating.flag != Rating::Flag::none) edited = withKeyword(std::move(*edited), rating.flag);
    if (!edited || !isWellFormedXML(*edited)) return std::nullopt;
    return edited;
}

} // namespace SelvoKit::XMPSidecar
