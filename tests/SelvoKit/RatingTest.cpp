/*
 * Pins down how a rating of stars, flag and label is tested for emptiness, turned to and from its
 * text values, and stored as JSON. Reading is strict about structure, so a missing member, unknown
 * name or wrong type throws, but lenient about range: whole numbers outside 0 to 5 are clamped
 * instead of refused.
 */
#include "SelvoKit/Rating.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using SelvoKit::Rating;

TEST(Rating, EmptyOnlyWhenAllThreeAreZero) {
    EXPECT_TRUE(Rating{}.isEmpty());
    // The outer parentheses keep the commas inside the braces from splitting the macro's argument.
    EXPECT_FALSE((Rating{0, Rating::Flag::none, Rating::Label::red}).isEmpty());
    EXPECT_FALSE((Rating{0, Rating::Flag::reject, Rating::Label::none}).isEmpty());
    EXPECT_FALSE((Rating{1, Rating::Flag::none, Rating::Label::none}).isEmpty());
}

TEST(Rating, RawValuesMatchExactly) {
    using SelvoKit::fromRaw;
    EXPECT_EQ(fromRaw<Rating::Label>(""), Rating::Label::none);
    EXPECT_EQ(fromRaw<Rating::Label>("Purple"), Rating::Label::purple);
    // Names match case and all: "Purple" is a label, "red" is not, and an unknown name gives
    // nullopt, not a default.
    EXPECT_EQ(fromRaw<Rating::Label>("red"), std::nullopt);
    EXPECT_EQ(fromRaw<Rating::Flag>("pick"), Rating::Flag::pick);
    EXPECT_EQ(fromRaw<Rating::Flag>("Pick"), std::nullopt);
    for (auto label : Rating::allLabels) EXPECT_EQ(fromRaw<Rating::Label>(SelvoKit::toRaw(label)), label);
}

TEST(Rating, JSONRoundTrip) {
    const Rating rating{3, Rating::Flag::pick, Rating::Label::red};
    const nlohmann::json json = rating;
    EXPECT_EQ(json, nlohmann::json::parse(R"({"stars":3,"flag":"pick","label":"Red"})"));
    EXPECT_EQ(json.get<Rating>(), rating);
}

TEST(Rating, DecodingIsStrict) {
    struct Case {
        const char* text;
        bool decodes;
    };
    // Stars of 7 decode because range is left to clamping, while 2.5 is refused, not rounded.
    const Case cases[] = {
        {R"({"label":"","flag":"none","stars":7,"extra":1})", true}, // any order, extra members
        {R"({"stars":3,"flag":"pick"})", false},                     // no label
        {R"({"stars":3,"flag":"maybe","label":""})", false},
        {R"({"stars":3,"flag":"pick","label":"Orange"})", false},
        {R"({"stars":2.5,"flag":"pick","label":""})", false},
        {R"({"stars":"3","flag":"pick","label":""})", false},
        {R"({"stars":3,"flag":1,"label":""})", false},
        {R"([3,"pick",""])", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto json = nlohmann::json::parse(c.text);
        if (c.decodes) {
            EXPECT_NO_THROW(json.get<Rating>());
        } else {
            EXPECT_THROW(json.get<Rating>(), nlohmann::json::exception);
        }
    }
}

TEST(Rating, StarsReadAreClampedToZeroToFive) {
    // The long values are the largest unsigned and the smallest signed 64-bit integers. Read
    // straight into a signed type, the first would turn into -1 and be clamped to 0 instead of 5.
    const std::pair<const char*, std::int64_t> cases[] = {
        {"7", 5}, {"-2", 0}, {"18446744073709551615", 5}, {"-9223372036854775808", 0}, {"3", 3}, {"0", 0}};
    for (const auto& [stars, expected] : cases) {
        SCOPED_TRACE(stars);
        const auto json = nlohmann::json::parse(std::string(R"({"flag":"none","label":"","stars":)") + stars + "}");
        EXPECT_EQ(json.get<Rating>().stars, expected);
    }
}
