/*
 * Checks the XML tag scanner by flattening its result into a short string that can be compared
 * with a literal. No value at all means the text could not be scanned, while an empty string means
 * it holds no tags. Further checks cover the byte positions, which callers need to cut pieces out
 * of the text.
 */
#include "SelvoKit/XMLTags.h"

#include <gtest/gtest.h>

#include <string>

namespace XMLTags = SelvoKit::XMLTags;

namespace {

// The tags as "<a", "<a/", "</a", each followed by its attributes' names and values.
std::optional<std::string> outline(std::string_view text) {
    const auto tags = XMLTags::tags(text);
    if (!tags) return std::nullopt;
    std::string result;
    for (const auto& tag : *tags) {
        result += tag.kind == XMLTags::Tag::Kind::end ? "</" : "<";
        result += tag.name;
        if (tag.kind == XMLTags::Tag::Kind::empty) result += "/";
        for (const auto& attribute : tag.attributes)
            result += " " + std::string(attribute.name) + "=" + std::string(attribute.value);
        // A tag's range starts on its "<" and ends one past its ">". A wrong range shows up in the
        // outline, so each case checks positions too.
        if (text.substr(tag.begin, 1) != "<" || text.substr(tag.end - 1, 1) != ">") result += " (misplaced)";
        result += ";";
    }
    return result;
}

} // namespace

TEST(XMLTags, ReadsTagsAndPassesOverEverythingElse) {
    // A ">" or "<" inside quotes, comments, CDATA, processing instructions or a document type must
    // not count as markup. Unquoted values, unclosed constructs and nameless tags fail the whole
    // text, even after good tags.
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"<a x='1' y = \"2\">text</a>", "<a x=1 y=2;</a;"},
        {"<?xpacket begin='?>'?><a/><!-- <b> --><![CDATA[<c>]]></d >", "<a/;</d;"},
        {"<!DOCTYPE a [ <!ENTITY e \"<b>\"> ]><a\n\tq='>'/>", "<a/ q=>;"},
        {"no markup", ""},
        {"<a x=1>", std::nullopt},
        {"<a x='1>", std::nullopt},
        {"<a", std::nullopt},
        {"<a><!-- never closed", std::nullopt},
        {"<a></>", std::nullopt},
        {"<!DOCTYPE a [", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(outline(text), expected);
    }
}

TEST(XMLTags, AttributesKnowTheSpaceBeforeThem) {
    const std::string text = "<a\n  x='1' y=\"2\"/>";
    const auto tags = XMLTags::tags(text);
    ASSERT_TRUE(tags);
    ASSERT_EQ(tags->front().attributes.size(), 2u);
    const auto& x = tags->front().attributes[0];
    // The attribute's range includes the space before it, so removing that range leaves no gap.
    EXPECT_EQ(text.substr(x.begin, x.end - x.begin), "\n  x='1'");
    // The result is the index where the run of space ending at 4 begins. The third argument is a
    // floor: with 3 the search stops there, although there is more space before it.
    EXPECT_EQ(XMLTags::spaceBefore("a \n\t<b>", 4), 1u);
    EXPECT_EQ(XMLTags::spaceBefore("a \n\t<b>", 4, 3), 3u);
    // The range is half open: 3 and 4 are the space and the line break, 5 is the "<".
    EXPECT_TRUE(XMLTags::onlySpaceBetween("<a> \n</a>", 3, 5));
    EXPECT_FALSE(XMLTags::onlySpaceBetween("<a> x</a>", 3, 5));
}
