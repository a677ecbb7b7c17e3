/*
 * Checks that XMPGPS::blank overwrites the GPS properties of the Exif namespace with spaces inside
 * a packet's own bytes, keeping its length and everything else. Each case names the parts that
 * should vanish, and the expected text is made from the input by blanking just those. Packets that
 * can't be parsed must come back unchanged, with the return value telling whether GPS data may
 * remain.
 */
#include "SelvoKit/XMPGPS.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Declares the usual prefix. It is kept apart so that cases can leave it out and bind another
// prefix, or bind this one to another namespace.
const std::string exif = R"(xmlns:exif="http://ns.adobe.com/exif/1.0/")";

std::string packet(const std::string& description) {
    return "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
           "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">" +
           description + "</rdf:RDF></x:xmpmeta>\n<?xpacket end=\"w\"?>";
}

// The text with each of the parts (found in order) replaced by as many spaces.
std::string blanked(std::string text, const std::vector<std::string>& parts) {
    // The search goes on from the part just blanked, so parts must be listed in the order of the
    // text, and a part listed twice finds its next occurrence.
    std::size_t from = 0;
    for (const auto& part : parts) {
        from = text.find(part, from);
        // A part that isn't in the text is a mistake in the case itself, so it stops the test
        // instead of weakening the expectation.
        if (from == std::string::npos) throw std::logic_error("no " + part);
        text.replace(from, part.size(), std::string(part.size(), ' '));
    }
    return text;
}

bool blank(std::string& text) {
    // Hands over the string's own memory, so the change happens in place and the length can't
    // change.
    return SelvoKit::XMPGPS::blank({reinterpret_cast<std::uint8_t*>(text.data()), text.size()});
}

TEST(XMPGPS, BlanksEveryExifGPSPropertyWithSpaces) {
    struct Case {
        const char* name;
        std::string description;
        // Listed in document order, as blanked needs it. An empty list means that the packet stays
        // as it is although the call succeeds.
        std::vector<std::string> blankedParts;
    };
    const std::string latitude = R"(exif:GPSLatitude="51,30.0042N")";
    // The namespace decides, not the prefix: "e" bound to the Exif namespace is blanked, "exif"
    // bound to another one is not. An element goes from its start tag to its end tag with all it
    // holds. A name such as MyGPS, or GPS text inside a value, is no match.
    const Case cases[] = {
        {"attributes, others kept",
         "<rdf:Description rdf:about=\"\" " + exif + " " + latitude +
             " exif:ExposureTime=\"1/250\"\n exif:GPSLongitude=\"0,7.476W\"/>",
         {latitude, R"(exif:GPSLongitude="0,7.476W")"}},
        {"single quotes, spaces around the equals sign",
         "<rdf:Description " + exif + " exif:GPSAltitude = '35/1'/>", {"exif:GPSAltitude = '35/1'"}},
        {"elements",
         "<rdf:Description " + exif + ">\n <exif:GPSLatitude>51,30.0042N</exif:GPSLatitude>\n"
             " <exif:FNumber>4/1</exif:FNumber>\n <exif:GPSVersionID>2.3.0.0</exif:GPSVersionID>\n</rdf:Description>",
         {"<exif:GPSLatitude>51,30.0042N</exif:GPSLatitude>", "<exif:GPSVersionID>2.3.0.0</exif:GPSVersionID>"}},
        {"an element holding others, an empty element",
         "<rdf:Description " + exif + "><exif:GPSDestBearing><rdf:Alt><rdf:li>1</rdf:li></rdf:Alt></exif:GPSDestBearing>"
             "<exif:GPSAreaInformation rdf:resource=\"x\"/></rdf:Description>",
         {"<exif:GPSDestBearing><rdf:Alt><rdf:li>1</rdf:li></rdf:Alt></exif:GPSDestBearing>",
          "<exif:GPSAreaInformation rdf:resource=\"x\"/>"}},
        {"fields of another schema's structure",
         "<rdf:Description " + exif + " xmlns:Iptc4xmpExt=\"http://iptc.org/std/Iptc4xmpExt/2008-02-29/\">"
             "<Iptc4xmpExt:LocationShown><rdf:Bag><rdf:li rdf:parseType=\"Resource\">"
             "<Iptc4xmpExt:City>London</Iptc4xmpExt:City><exif:GPSLatitude>51,30N</exif:GPSLatitude>"
             "</rdf:li></rdf:Bag></Iptc4xmpExt:LocationShown></rdf:Description>",
         {"<exif:GPSLatitude>51,30N</exif:GPSLatitude>"}},
        {"the namespace under another prefix",
         R"(<rdf:Description xmlns:e="http://ns.adobe.com/exif/1.0/" e:GPSLatitude="51,30N"/>)",
         {R"(e:GPSLatitude="51,30N")"}},
        {"the exif prefix of another namespace",
         R"(<rdf:Description xmlns:exif="http://example.com/not-exif/" exif:GPSLatitude="51,30N"/>)", {}},
        {"GPS in other properties' names and values",
         "<rdf:Description " + exif + R"( xmlns:dc="http://purl.org/dc/elements/1.1/" exif:MyGPS="1">)"
             "<dc:description>GPS exif:GPSLatitude=\"1\"</dc:description></rdf:Description>",
         {}},
    };
    for (const auto& c : cases) {
        std::string text = packet(c.description);
        // Made before the call, which overwrites the text.
        const std::string expected = blanked(text, c.blankedParts);
        EXPECT_TRUE(blank(text)) << c.name;
        EXPECT_EQ(text, expected) << c.name;
    }
}

TEST(XMPGPS, ReadsAPacketPaddedWithZeros) {
    // The zeros follow the packet's end. They must neither make it unreadable nor be changed, as
    // the expected text keeps all 64.
    std::string text = packet("<rdf:Description " + exif + R"( exif:GPSLatitude="1"/>)") + std::string(64, '\0');
    const std::string expected = blanked(text, {R"(exif:GPSLatitude="1")"});
    EXPECT_TRUE(blank(text));
    EXPECT_EQ(text, expected);
}

TEST(XMPGPS, LeavesPacketsItCannotParseAsTheyAre) {
    struct Case {
        const char* name;
        std::string text;
        // The value returned, not whether bytes changed: the text stays the same in all these
        // cases.
        bool blanked;
    };
    const std::string location = "<rdf:Description " + exif + R"( exif:GPSLatitude="1"/>)";
    // The first three hold a GPS property or the letters GPS and can't be parsed, so the answer is
    // false. The last is just as broken but has no GPS in it, so there is nothing to blank and the
    // answer is true.
    const Case cases[] = {
        {"cut off", packet(location).substr(0, packet(location).find("/>")), false},
        {"a document type",
         "<!DOCTYPE x [<!ENTITY a \"GPS\">]>" + packet(location), false},
        {"not UTF-8", packet("<rdf:Description " + exif + " exif:GPSLatitude=\"1\" exif:Make=\"\xE9\"/>"), false},
        {"damaged but without GPS", "<x:xmpmeta><rdf:RDF", true},
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        EXPECT_EQ(blank(text), c.blanked) << c.name;
        EXPECT_EQ(text, c.text) << c.name;
    }
}

} // namespace
