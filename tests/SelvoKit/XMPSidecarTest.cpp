/*
 * Checks how a sidecar's path is derived from a picture's path and how a rating is read from a
 * sidecar. Parsing keeps two outcomes apart: no value when none of the properties is found, and an
 * empty rating when one is there but its content is unusable. Reading a file gives no value for
 * anything that isn't usable UTF-8 text, and the last test compares with files written by exiftool
 * where that is installed.
 */
#include "SelvoKit/XMPSidecar.h"

#include "support/Program.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace XMPSidecar = SelvoKit::XMPSidecar;
using SelvoKit::Rating;
using Flag = Rating::Flag;
using Label = Rating::Label;

// Only the last extension of the file name counts, so IMG_1.CR3.JPG keeps its .CR3, and a dot in a
// folder's name is ignored. A raw file and a JPEG of the same name share one sidecar.
TEST(XMPSidecar, SidecarReplacesTheLastExtension) {
    EXPECT_EQ(XMPSidecar::url("/a/b/DSC_1.NEF"), "/a/b/DSC_1.xmp");
    EXPECT_EQ(XMPSidecar::url("/a/b/DSC_1.JPG"), "/a/b/DSC_1.xmp");
    EXPECT_EQ(XMPSidecar::url("/a/README"), "/a/README.xmp");
    EXPECT_EQ(XMPSidecar::url("/a/IMG_1.CR3.JPG"), "/a/IMG_1.CR3.xmp");
    EXPECT_EQ(XMPSidecar::url("/a/Day 1.x/IMG"), "/a/Day 1.x/IMG.xmp");
}

TEST(XMPSidecar, ParsesTheThreeProperties) {
    struct Case {
        const char* text;
        std::optional<Rating> expected;
    };
    // Stars above 5 become 5, and -1 means a reject without stars, which also wins over a pick. An
    // attribute wins over an element even when it comes later, and the xmp prefix wins over xap.
    // Spaces and tabs around a number are dropped, also the no-break and the ideographic space,
    // but a line break makes it unusable. Labels and the pick must match exactly. Opening and
    // closing quotes must be the same kind, and an element holding another element is passed over
    // for the next one.
    const Case cases[] = {
        {R"(<rdf:Description xmp:Rating="3" xmp:Label="Red" lumivex:Pick="1"/>)", Rating{3, Flag::pick, Label::red}},
        {R"(xmp:Rating="7")", Rating{5, Flag::none, Label::none}},
        {R"(xmp:Rating=" 4	")", Rating{4, Flag::none, Label::none}},
        {"xmp:Rating=\"\u00A04\u3000\"", Rating{4, Flag::none, Label::none}},
        {"xmp:Rating=\"4\n\"", Rating{}},
        {R"(xmp:Rating="+2")", Rating{2, Flag::none, Label::none}},
        {R"(xmp:Rating="4.0")", Rating{}},
        {R"(xmp:Rating="")", Rating{}},
        {R"(xmp:Rating="99999999999999999999")", Rating{}},
        {R"(xmp:Rating="-1" xmp:Label="Blue")", Rating{0, Flag::reject, Label::blue}},
        {R"(xmp:Rating="-1" lumivex:Pick="1")", Rating{0, Flag::reject, Label::none}},
        {R"(lumivex:Pick="1")", Rating{0, Flag::pick, Label::none}},
        {R"(lumivex:Pick=" 1")", Rating{}},
        {R"(xmp:Label="red")", Rating{}},
        {R"(xmp:Label="Purple")", Rating{0, Flag::none, Label::purple}},
        {R"(xmp:Label="")", Rating{}},
        {"<xmp:Rating>2</xmp:Rating>", Rating{2, Flag::none, Label::none}},
        {"<xmp:Rating>2<b/></xmp:Rating><xmp:Rating>3</xmp:Rating>", Rating{3, Flag::none, Label::none}},
        {"<xmp:Rating>1</xmp:Rating> later xmp:Rating=\"4\"", Rating{4, Flag::none, Label::none}},
        {"<xmp:Label>Green</xmp:Label>", Rating{0, Flag::none, Label::green}},
        {R"(xap:Rating="3" xap:Label="Red")", Rating{3, Flag::none, Label::red}},
        {"<xap:Rating>2</xap:Rating>", Rating{2, Flag::none, Label::none}},
        {"<xmp:Rating>1</xmp:Rating> xap:Rating=\"4\"", Rating{4, Flag::none, Label::none}},
        {R"(xap:Rating="2" xmp:Rating="5")", Rating{5, Flag::none, Label::none}},
        {"xmp:Rating='4' xmp:Label = 'Blue'", Rating{4, Flag::none, Label::blue}},
        {R"(xmp:Rating="3' xmp:Rating='1')", Rating{1, Flag::none, Label::none}},
        {R"(xmp:Rating="3)", std::nullopt},       // no closing quote, no element form
        {"<x:xmpmeta xmp:RatingPercent=\"60\"/>", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(XMPSidecar::parse(c.text), c.expected);
    }
}

TEST(XMPSidecar, ReadGivesNothingForUnusableFiles) {
    TestSupport::TempDir folder;
    EXPECT_EQ(XMPSidecar::read(folder / "missing.xmp"), std::nullopt);
    // A folder exists at this path but can't be read as a file.
    EXPECT_EQ(XMPSidecar::read(folder.path()), std::nullopt);
    EXPECT_EQ(XMPSidecar::read(folder.write("latin1.xmp", "xmp:Rating=\"2\" \xE9")), std::nullopt);
    // The length is given because the text holds zero bytes, at the first of which a plain literal
    // would end.
    EXPECT_EQ(XMPSidecar::read(folder.write("utf16.xmp", std::string("x\0m\0p\0:\0", 8))), std::nullopt);
    EXPECT_EQ(XMPSidecar::read(folder.write("empty.xmp", "")), std::nullopt);
    // A byte order mark at the start is accepted, and so is the two-byte UTF-8 form of the letter
    // that failed above as a single byte.
    EXPECT_EQ(XMPSidecar::read(folder.write("ok.xmp", "\xEF\xBB\xBFxmp:Rating=\"2\" \xC3\xA9")),
              (Rating{2, Flag::none, Label::none}));
}

TEST(XMPSidecar, ReadsWhatExiftoolWrites) {
    if (!TestSupport::hasProgram("exiftool")) GTEST_SKIP() << "exiftool is not installed";
    TestSupport::TempDir folder;
    const auto sidecar = folder / "IMG_0001.xmp";
    // With -o and no source picture exiftool creates the sidecar from the given tags alone.
    const auto result = TestSupport::runProgram(
        {"exiftool", "-q", "-o", sidecar.string(), "-XMP-xmp:Rating=4", "-XMP-xmp:Label=Yellow"});
    ASSERT_EQ(result.exitCode, 0) << result.errors;
    EXPECT_EQ(XMPSidecar::read(sidecar), (Rating{4, Flag::none, Label::yellow}));

    const auto rejected = folder / "IMG_0002.xmp";
    // exiftool stores -1 as the plain rating, which has to read as a reject.
    ASSERT_EQ(TestSupport::runProgram({"exiftool", "-q", "-o", rejected.string(), "-XMP-xmp:Rating=-1"}).exitCode, 0);
    EXPECT_EQ(XMPSidecar::read(rejected), (Rating{0, Flag::reject, Label::none}));
}
