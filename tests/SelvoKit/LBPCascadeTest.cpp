/*
 * Tests the cascade parser and its window test with a cascade small enough to work out by hand:
 * one stage, one stump and one feature of 3 × 3 blocks. `cascadeXML` writes it, `onlyCode` picks
 * the single pattern it accepts, and `oneBright` makes a picture whose pattern is known. Replacing
 * one argument of `cascadeXML` gives most of the malformed cascades that must be refused.
 */
#include "SelvoKit/LBPCascade.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

using namespace SelvoKit;

namespace {

// A cascade of one stage and one stump over the whole 3 × 3 window, one pixel per block: patterns whose bit is
// set in `codes` score 1, the rest -1, and the stage passes at 0.
std::string cascadeXML(const std::string& codes, const std::string& type = "LBP", const std::string& rect = "0 0 1 1",
                       const std::string& nodes = "0 -1 0") {
    // `nodes` holds the two children and the feature's index, and the words of `codes` follow it
    // in the same element. `rect` is the top left block as x, y, width and height. The feature
    // spans three such blocks each way, so "0 0 1 1" just fills the window.
    return R"(<?xml version="1.0"?>
<!-- a comment before the root -->
<opencv_storage>
<cascade type_id="opencv-cascade-classifier">
  <stageType>BOOST</stageType>
  <featureType>)" + type + R"(</featureType>
  <height>3</height>
  <width>3</width>
  <stageNum>1</stageNum>
  <stages>
    <_>
      <maxWeakCount>1</maxWeakCount>
      <stageThreshold>0</stageThreshold>
      <weakClassifiers>
        <_>
          <internalNodes>
            )" + nodes + " " + codes + R"(</internalNodes>
          <leafValues>
            1 -1</leafValues></_></weakClassifiers></_></stages>
  <features>
    <_>
      <rect>
        )" + rect + R"(</rect></_></features></cascade>
</opencv_storage>
)";
}

// The eight words of a pattern set holding the one pattern `code`.
std::string onlyCode(int code) {
    std::string words;
    for (int word = 0; word < 8; ++word) {
        // Each word covers 32 patterns. Code 0x80 is 128, which is bit 0 of word 4, so the fifth
        // number is 1 and the others are 0.
        const std::uint32_t bits = word == code / 32 ? 1u << (code % 32) : 0u;
        // Words are written as signed numbers: code 0xff sets bit 31 of the last word, which
        // becomes -2147483648.
        words += std::to_string(static_cast<std::int32_t>(bits)) + " ";
    }
    return words;
}

// A 3 × 3 picture of grey 100 with one block brighter.
GreyImage oneBright(int column, int row) {
    GreyImage grey{3, 3, std::vector<std::uint8_t>(9, 100)};
    grey.pixels[static_cast<std::size_t>(row * 3 + column)] = 200;
    return grey;
}

} // namespace

TEST(LBPCascade, ReadsTheCodeOfEachBlockInTheTrainersBitOrder) {
    struct Case {
        int column;
        int row;
        int code; // the bright block's bit; every other block ties with the centre, and ties count as set
    };
    // The bits run clockwise from the top left block, highest bit first, and end at the left one.
    const Case cases[] = {{0, 0, 0x80}, {1, 0, 0x40}, {2, 0, 0x20}, {2, 1, 0x10},
                          {2, 2, 0x08}, {1, 2, 0x04}, {0, 2, 0x02}, {0, 1, 0x01}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const IntegralImage sums(oneBright(c.column, c.row));
        const auto matching = LBPCascade::parse(cascadeXML(onlyCode(0xff)));
        ASSERT_TRUE(matching);
        EXPECT_EQ(matching->windowWidth(), 3);
        EXPECT_EQ(matching->windowHeight(), 3);
        EXPECT_TRUE(matching->accepts(sums, 0, 0)); // all neighbours at least the centre

        // A brighter centre turns every bit but the bright block's off.
        GreyImage darkened = oneBright(c.column, c.row);
        // The grey blocks drop to 50 and the centre rises to 150, so only the block of 200 still
        // reaches the centre. With the bright block at column 2, row 1, the pattern is exactly
        // 0x10.
        for (auto& pixel : darkened.pixels) pixel = pixel == 100 ? 50 : pixel;
        darkened.pixels[4] = 150;
        const IntegralImage darker(darkened);
        EXPECT_TRUE(LBPCascade::parse(cascadeXML(onlyCode(c.code)))->accepts(darker, 0, 0));
        // The opposite pattern, 0xEF in that example, is the only one this cascade accepts. The
        // window then scores -1, below the stage's threshold of 0.
        EXPECT_FALSE(LBPCascade::parse(cascadeXML(onlyCode(c.code ^ 0xff)))->accepts(darker, 0, 0));
    }
}

TEST(LBPCascade, RejectsWindowsOutsideThePicture) {
    const auto cascade = LBPCascade::parse(cascadeXML(onlyCode(0xff)));
    ASSERT_TRUE(cascade);
    // In an even picture every block ties with the centre, so the pattern is 0xff wherever the
    // window lies and only its position can cause a refusal. At x = 1 it ends at 1 + 3 = 4, the
    // picture's width; at x = 2 it would end at 5.
    const IntegralImage sums(GreyImage{4, 3, std::vector<std::uint8_t>(12, 100)});
    EXPECT_TRUE(cascade->accepts(sums, 1, 0));
    EXPECT_FALSE(cascade->accepts(sums, 2, 0));
    EXPECT_FALSE(cascade->accepts(sums, 0, 1));
    EXPECT_FALSE(cascade->accepts(sums, -1, 0));
}

TEST(LBPCascade, RefusesWhatItCannotJudge) {
    const std::string any = onlyCode(0);
    const struct {
        const char* what;
        std::string xml;
    } cases[] = {
        {"not XML", "<opencv_storage><cascade>"},
        {"Haar features", cascadeXML(any, "HAAR")},
        {"a block reaching out of the window", cascadeXML(any, "LBP", "1 0 1 1")},
        {"a rectangle of three numbers", cascadeXML(any, "LBP", "0 0 1")},
        {"a stump naming a missing feature", cascadeXML(any, "LBP", "0 0 1 1", "0 -1 1")},
        {"a tree deeper than a stump", cascadeXML(any, "LBP", "0 0 1 1", "1 2 0")},
        {"a pattern set of seven words", cascadeXML("0 0 0 0 0 0 0")},
        {"a word that is no number", cascadeXML("0 0 0 0 0 0 0 x")},
        {"a stump outside any stage",
         "<opencv_storage><cascade><stageType>BOOST</stageType><featureType>LBP</featureType><width>3</width>"
         "<height>3</height><weakClassifiers><_><internalNodes>0 -1 0 " + any +
             "</internalNodes></_></weakClassifiers></cascade></opencv_storage>"},
        {"no stages",
         "<opencv_storage><cascade><stageType>BOOST</stageType><featureType>LBP</featureType><width>3</width>"
         "<height>3</height></cascade></opencv_storage>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(LBPCascade::parse(c.xml));
    }
    // The same pattern set in an unchanged cascade parses, so the refusals above come from what
    // each case altered.
    EXPECT_TRUE(LBPCascade::parse(cascadeXML(any)));
}

TEST(LBPCascade, LoadsFromAFile) {
    TestSupport::TempDir dir;
    EXPECT_TRUE(LBPCascade::load(dir.write("cascade.xml", cascadeXML(onlyCode(0)))));
    EXPECT_FALSE(LBPCascade::load(dir / "missing.xml"));
}
