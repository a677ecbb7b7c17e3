/*
 * Pins down the exact text of sidecars: the attributes for a rating, a packet made from nothing,
 * and the merge of a rating into an existing packet. The merge is compared byte for byte, as
 * whatever it doesn't own must survive with its spacing and quotes. Expected texts are also parsed
 * again, which ties the writing side to the reading side. Where a merge would not be sound, update
 * must give no text instead of a partial one.
 */
#include "SelvoKit/XMPSidecar.h"

#include <gtest/gtest.h>

#include <string>

namespace XMPSidecar = SelvoKit::XMPSidecar;
using SelvoKit::Rating;
using Flag = Rating::Flag;
using Label = Rating::Label;

namespace {

// The text with {rdf}, {xmp}, {dc} and {own} standing for the namespace URIs.
std::string filled(std::string text) {
    const std::pair<std::string_view, std::string_view> names[] = {
        {"{rdf}", XMPSidecar::rdfNamespace},
        {"{xmp}", XMPSidecar::xmpNamespace},
        {"{dc}", XMPSidecar::dcNamespace},
        {"{own}", XMPSidecar::ownNamespace},
    };
    for (const auto& [placeholder, uri] : names) {
        // The search resumes at the start of the inserted URI, so a URI must not contain its own
        // placeholder, or this would never end.
        for (auto at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at))
            text.replace(at, placeholder.size(), uri);
    }
    return text;
}

// A packet around one description's lines.
std::string packet(const std::string& description, const std::string& rdfAttributes = "") {
    // The extra attributes follow the rdf declaration directly, so they must begin with a space.
    // Filling comes last, so both arguments may use the placeholders.
    return filled("<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n <rdf:RDF xmlns:rdf=\"{rdf}\"" + rdfAttributes + ">\n" +
                  description + "\n </rdf:RDF>\n</x:xmpmeta>\n");
}

} // namespace

TEST(XMPSidecarText, AttributesInTheirOrder) {
    // The rating is written even when it is 0, while label and pick are left out when there are
    // none. Each attribute brings its own leading space.
    EXPECT_EQ(XMPSidecar::attributes(Rating{}), R"( xmp:Rating="0")");
    EXPECT_EQ(XMPSidecar::attributes(Rating{4, Flag::pick, Label::blue}),
              R"( xmp:Rating="4" xmp:Label="Blue" lumivex:Pick="1")");
    // A reject takes the place of the stars: -1 is written and the 3 is lost. There is no pick
    // attribute for it.
    EXPECT_EQ(XMPSidecar::attributes(Rating{3, Flag::reject, Label::none}), R"( xmp:Rating="-1")");
}

TEST(XMPSidecarText, FreshPacketLineByLine) {
    // Stops before the closing ">" of the description, because the rating's attributes go in
    // between. All three namespaces are declared even if the rating uses only one.
    const std::string head = filled("<x:xmpmeta xmlns:x=\"adobe:ns:meta/\" x:xmptk=\"Lumivex Selvo\">\n"
                                    " <rdf:RDF xmlns:rdf=\"{rdf}\">\n"
                                    "  <rdf:Description rdf:about=\"\"\n"
                                    "    xmlns:xmp=\"{xmp}\"\n"
                                    "    xmlns:dc=\"{dc}\"\n"
                                    "    xmlns:lumivex=\"{own}\"");
    const std::string tail = "  </rdf:Description>\n </rdf:RDF>\n</x:xmpmeta>\n";
    // Without a flag there is no keyword, so the description has no content but is still written
    // with an end tag.
    EXPECT_EQ(XMPSidecar::fresh(Rating{}), head + " xmp:Rating=\"0\">\n" + tail);
    // A pick is stored twice, as the lumivex attribute and as a keyword in dc:subject.
    EXPECT_EQ(XMPSidecar::fresh(Rating{3, Flag::pick, Label::red}),
              head + " xmp:Rating=\"3\" xmp:Label=\"Red\" lumivex:Pick=\"1\">\n" +
                  "   <dc:subject><rdf:Bag><rdf:li>Selvo Pick</rdf:li></rdf:Bag></dc:subject>\n" + tail);
    // A reject shows as -1 and as its own keyword, again without the stars.
    EXPECT_EQ(XMPSidecar::fresh(Rating{3, Flag::reject, Label::none}),
              head + " xmp:Rating=\"-1\">\n" +
                  "   <dc:subject><rdf:Bag><rdf:li>Selvo Reject</rdf:li></rdf:Bag></dc:subject>\n" + tail);
    EXPECT_EQ(XMPSidecar::parse(XMPSidecar::fresh(Rating{3, Flag::pick, Label::red})),
              (Rating{3, Flag::pick, Label::red}));
    // The 3 stars don't come back, since -1 has replaced them in the text.
    EXPECT_EQ(XMPSidecar::parse(XMPSidecar::fresh(Rating{3, Flag::reject, Label::none})),
              (Rating{0, Flag::reject, Label::none}));
}

// The merge removes the old rating, label and pick wherever they stand, as attributes or elements,
// together with the space before them. The new attributes go directly after the name of the first
// description, following the declarations it lacks.
TEST(XMPSidecarText, MergesByteForByte) {
    struct Case {
        const char* name;
        // The sidecar as another program or an earlier write left it.
        std::string existing;
        Rating rating;
        // The complete text, so a stray space, a changed quote or a moved line fails the case.
        std::string expected;
    };
    // Missing declarations come in the order xmp, lumivex, dc, and only for prefixes the new text
    // needs: a reject brings no lumivex. A declaration on an enclosing element counts, one on a
    // sibling description doesn't. The keyword goes first in an existing bag; a bag left without
    // entries disappears with its subject. A self-closing description is opened only when a
    // keyword has to go inside. Without a new label, a known one such as Red is removed, but
    // Orange, which has no counterpart here, stays. A subject holding a Seq gets no keyword,
    // though the rating is still written.
    const Case cases[] = {
        {"element rating and a foreign keyword, no dc or xmp declaration",
         packet("  <rdf:Description rdf:about=\"\">\n"
                "   <xmp:Rating>5</xmp:Rating>\n"
                "   <dc:subject><rdf:Bag><rdf:li>Holiday</rdf:li></rdf:Bag></dc:subject>\n"
                "  </rdf:Description>"),
         Rating{3, Flag::reject, Label::none},
         packet("  <rdf:Description xmlns:xmp=\"{xmp}\" xmlns:dc=\"{dc}\" xmp:Rating=\"-1\" rdf:about=\"\">\n"
                "   <dc:subject><rdf:Bag><rdf:li>Selvo Reject</rdf:li><rdf:li>Holiday</rdf:li></rdf:Bag></dc:subject>\n"
                "  </rdf:Description>")},
        {"self-closing description is opened for the keyword",
         packet("  <rdf:Description rdf:about=\"\" xmp:Rating=\"2\"/>", " xmlns:xmp=\"{xmp}\""),
         Rating{4, Flag::pick, Label::blue},
         packet("  <rdf:Description xmlns:lumivex=\"{own}\" xmlns:dc=\"{dc}\" xmp:Rating=\"4\" xmp:Label=\"Blue\" "
                "lumivex:Pick=\"1\" rdf:about=\"\">\n"
                "   <dc:subject><rdf:Bag><rdf:li>Selvo Pick</rdf:li></rdf:Bag></dc:subject>\n"
                "  </rdf:Description>",
                " xmlns:xmp=\"{xmp}\"")},
        {"a bag left empty goes with its subject",
         packet("  <rdf:Description rdf:about=\"\" xmlns:xmp=\"{xmp}\" xmlns:dc=\"{dc}\" xmlns:lumivex=\"{own}\"\n"
                "    xmp:Rating=\"3\"\n"
                "    lumivex:Pick=\"1\">\n"
                "   <dc:subject>\n    <rdf:Bag>\n     <rdf:li>Selvo Pick</rdf:li>\n    </rdf:Bag>\n   </dc:subject>\n"
                "  </rdf:Description>"),
         Rating{2, Flag::none, Label::none},
         packet("  <rdf:Description xmp:Rating=\"2\" rdf:about=\"\" xmlns:xmp=\"{xmp}\" xmlns:dc=\"{dc}\" "
                "xmlns:lumivex=\"{own}\">\n"
                "  </rdf:Description>")},
        {"other keywords stay",
         packet("  <rdf:Description rdf:about=\"\" xmlns:xmp=\"{xmp}\" xmlns:dc=\"{dc}\">\n"
                "   <dc:subject>\n    <rdf:Bag>\n     <rdf:li>Selvo Reject</rdf:li>\n     <rdf:li>Holiday</rdf:li>\n"
                "    </rdf:Bag>\n   </dc:subject>\n"
                "  </rdf:Description>"),
         Rating{1, Flag::none, Label::none},
         packet("  <rdf:Description xmp:Rating=\"1\" rdf:about=\"\" xmlns:xmp=\"{xmp}\" xmlns:dc=\"{dc}\">\n"
                "   <dc:subject>\n    <rdf:Bag>\n     <rdf:li>Holiday</rdf:li>\n"
                "    </rdf:Bag>\n   </dc:subject>\n"
                "  </rdf:Description>")},
        {"an empty self-closed bag goes too",
         packet("  <rdf:Description rdf:about=\"\" xmlns:dc=\"{dc}\">\n   <dc:subject> <rdf:Bag/> </dc:subject>\n"
                "  </rdf:Description>"),
         Rating{},
         packet("  <rdf:Description xmlns:xmp=\"{xmp}\" xmp:Rating=\"0\" rdf:about=\"\" xmlns:dc=\"{dc}\">\n"
                "  </rdf:Description>")},
        {"the older xap prefix of the same namespace, attributes and elements",
         packet("  <rdf:Description rdf:about=\"\" xmlns:xap=\"{xmp}\" xap:Rating=\"3\" xap:Label=\"Red\">\n"
                "   <xap:Rating>1</xap:Rating>\n"
                "  </rdf:Description>"),
         Rating{5, Flag::none, Label::green},
         packet("  <rdf:Description xmlns:xmp=\"{xmp}\" xmp:Rating=\"5\" xmp:Label=\"Green\" rdf:about=\"\" "
                "xmlns:xap=\"{xmp}\">\n"
                "  </rdf:Description>")},
        {"single quotes, declarations on the packet's own elements",
         packet("  <rdf:Description rdf:about=''\n   xmlns:xmp='{xmp}'\n   xmp:Rating='1'\n   xmp:Label = 'Red'/>",
                " xmlns:dc='{dc}' xmlns:lumivex='{own}'"),
         Rating{2, Flag::pick, Label::none},
         packet("  <rdf:Description xmp:Rating=\"2\" lumivex:Pick=\"1\" rdf:about=''\n   xmlns:xmp='{xmp}'>\n"
                "   <dc:subject><rdf:Bag><rdf:li>Selvo Pick</rdf:li></rdf:Bag></dc:subject>\n"
                "  </rdf:Description>",
                " xmlns:dc='{dc}' xmlns:lumivex='{own}'")},
        {"a declaration on another description does not reach the first",
         packet("  <rdf:Description rdf:about=''/>\n"
                "  <rdf:Description rdf:about='' xmlns:xmp='{xmp}'>\n   <xmp:Rating>3</xmp:Rating>\n"
                "  </rdf:Description>"),
         Rating{1, Flag::none, Label::none},
         packet("  <rdf:Description xmlns:xmp=\"{xmp}\" xmp:Rating=\"1\" rdf:about=''/>\n"
                "  <rdf:Description rdf:about='' xmlns:xmp='{xmp}'>\n"
                "  </rdf:Description>")},
        {"a label of another application stays while the rating brings none",
         packet("  <rdf:Description rdf:about=\"\" xmlns:xmp=\"{xmp}\" xmp:Rating=\"1\" xmp:Label=\"Orange\"/>"),
         Rating{3, Flag::none, Label::none},
         packet("  <rdf:Description xmp:Rating=\"3\" rdf:about=\"\" xmlns:xmp=\"{xmp}\" xmp:Label=\"Orange\"/>")},
        {"a label of another application gives way to a new label",
         packet("  <rdf:Description rdf:about=\"\" xmlns:xmp=\"{xmp}\">\n   <xmp:Label>Orange</xmp:Label>\n"
                "  </rdf:Description>"),
         Rating{0, Flag::none, Label::purple},
         packet("  <rdf:Description xmp:Rating=\"0\" xmp:Label=\"Purple\" rdf:about=\"\" xmlns:xmp=\"{xmp}\">\n"
                "  </rdf:Description>")},
        {"comments, CDATA and other properties are left alone",
         packet("  <!-- <rdf:Description> -->\n"
                "  <rdf:Description rdf:about=\"\" xmlns:xmp=\"{xmp}\"\n"
                "   xmlns:crs=\"http://ns.adobe.com/camera-raw-settings/1.0/\"\n"
                "   crs:Exposure2012=\"+0.35\" xmp:RatingPercent=\"60\">\n"
                "   <crs:Note><![CDATA[<xmp:Rating>4</xmp:Rating>]]></crs:Note>\n"
                "  </rdf:Description>\n  <!-- xmp:Rating=\"1\" -->"),
         Rating{2, Flag::none, Label::none},
         packet("  <!-- <rdf:Description> -->\n"
                "  <rdf:Description xmp:Rating=\"2\" rdf:about=\"\" xmlns:xmp=\"{xmp}\"\n"
                "   xmlns:crs=\"http://ns.adobe.com/camera-raw-settings/1.0/\"\n"
                "   crs:Exposure2012=\"+0.35\" xmp:RatingPercent=\"60\">\n"
                "   <crs:Note><![CDATA[<xmp:Rating>4</xmp:Rating>]]></crs:Note>\n"
                "  </rdf:Description>\n  <!-- xmp:Rating=\"1\" -->")},
        {"a subject that is no bag is left without the keyword",
         packet("  <rdf:Description rdf:about=\"\" xmlns:xmp=\"{xmp}\" xmlns:dc=\"{dc}\">\n"
                "   <dc:subject><rdf:Seq><rdf:li>Holiday</rdf:li></rdf:Seq></dc:subject>\n"
                "  </rdf:Description>"),
         Rating{0, Flag::reject, Label::none},
         packet("  <rdf:Description xmp:Rating=\"-1\" rdf:about=\"\" xmlns:xmp=\"{xmp}\" xmlns:dc=\"{dc}\">\n"
                "   <dc:subject><rdf:Seq><rdf:li>Holiday</rdf:li></rdf:Seq></dc:subject>\n"
                "  </rdf:Description>")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(XMPSidecar::update(c.existing, c.rating), c.expected);
        // A reject reads back with 0 stars whatever the rating held, as the text has only -1.
        const auto stars = c.rating.flag == Flag::reject ? 0 : c.rating.stars;
        // Holds for the kept Orange label as well: it isn't a label the parser knows, so it reads
        // as none, just as the rating says.
        EXPECT_EQ(XMPSidecar::parse(c.expected), (Rating{stars, c.rating.flag, c.rating.label})) << "reads back";
    }
}

// A fresh packet has its attributes after the declarations, while a merge puts them before, so the
// first merge moves them even when the rating is the same. Nothing else may change, as the
// declarations and the keyword are there already.
TEST(XMPSidecarText, MergingIntoAFreshPacketMovesTheAttributesForward) {
    const Rating rating{3, Flag::pick, Label::red};
    auto expected = XMPSidecar::fresh(rating);
    const auto attributes = XMPSidecar::attributes(rating);
    // The attributes start with their own space, so cutting them out leaves the last declaration
    // directly before the ">".
    expected.erase(expected.find(attributes), attributes.size());
    // 16 is the length of "<rdf:Description", so the attributes land right behind the element's
    // name.
    expected.insert(expected.find("<rdf:Description") + 16, attributes);
    EXPECT_EQ(XMPSidecar::update(XMPSidecar::fresh(rating), rating), expected);
    // From then on merging the same rating changes no byte, so repeated writes don't make the text
    // grow or drift.
    EXPECT_EQ(XMPSidecar::update(expected, rating), expected);
}

TEST(XMPSidecarText, RefusesWhatItCannotMergeSoundly) {
    // In some cases there is no place to write, or the structure is broken. In the others the
    // prefixes stand in the way: with xmp bound elsewhere the new attribute would mean another
    // property, and a rating under the prefix "basic" would be left beside the new one as a second
    // value for the same property.
    const std::pair<const char*, std::string> cases[] = {
        {"no description", "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/>\n"},
        {"a description only in a comment", packet("  <!-- <rdf:Description rdf:about=\"\"/> -->")},
        {"a comment that never ends", packet("  <rdf:Description rdf:about=\"\"/>\n  <!-- ")},
        {"a tag that never ends", packet("  <rdf:Description rdf:about=\"\"")},
        {"the xmp prefix bound to another namespace on the description",
         packet("  <rdf:Description rdf:about=\"\" xmlns:xmp=\"http://example.com/other/\"/>")},
        {"the namespace's rating under a third prefix",
         packet("  <rdf:Description rdf:about=\"\" xmlns:basic=\"{xmp}\" basic:Rating=\"2\"/>")},
        {"an end tag missing", filled("<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n <rdf:RDF xmlns:rdf=\"{rdf}\">\n"
                                      "  <rdf:Description rdf:about=\"\"/>\n</x:xmpmeta>\n")},
        {"a prefix nobody declared", packet("  <rdf:Description rdf:about=\"\" crs:Exposure2012=\"0\"/>")},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(XMPSidecar::update(text, Rating{3, Flag::pick, Label::none}), std::nullopt);
    }
}
