/*
 * Checks the JSON form of a single assessment in both directions. Writing is forgiving and reading
 * is strict: numbers that are not finite or out of range are corrected on the way out, while the
 * same kind of value in a text is refused on the way in. Whatever is written can therefore be read
 * again.
 */
#include "SelvoKit/Assessment.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

using SelvoKit::Assessment;

TEST(Assessment, JSONRoundTrip) {
    // 812.25 and 0.75 are exact in binary, so plain equality works without a tolerance.
    const Assessment withQuality{812.25, 2, 1, 0.75};
    const nlohmann::json json = withQuality;
    EXPECT_EQ(json, nlohmann::json::parse(R"({"sharpness":812.25,"faces":2,"eyesClosed":1,"faceQuality":0.75})"));
    EXPECT_EQ(json.get<Assessment>(), withQuality);

    const Assessment withoutQuality{3, 0, 0, std::nullopt};
    const nlohmann::json bare = withoutQuality;
    EXPECT_FALSE(bare.contains("faceQuality"));
    EXPECT_EQ(bare.get<Assessment>(), withoutQuality);
}

TEST(Assessment, WritesOnlyFiniteNumbers) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    struct Case {
        Assessment written;
        Assessment read;
    };
    // A sharpness that is not finite or is negative becomes 0. A quality that is not finite is
    // dropped, but 1.5 is finite and is only limited to 1.0.
    const Case cases[] = {
        {{nan, 1, 0, nan}, {0, 1, 0, std::nullopt}},
        {{infinity, 1, 0, -infinity}, {0, 1, 0, std::nullopt}},
        {{-4, 1, 0, 1.5}, {0, 1, 0, 1.0}},
    };
    for (const auto& c : cases) {
        const nlohmann::json json = c.written;
        // The detour through text matters, because a JSON value in memory can hold NaN and only
        // the dump turns it into null.
        const auto text = json.dump();
        SCOPED_TRACE(text);
        EXPECT_EQ(nlohmann::json::parse(text).get<Assessment>(), c.read);
    }
}

TEST(Assessment, DecodingIsStrict) {
    struct Case {
        const char* text;
        bool decodes;
    };
    // A null quality reads like a missing one, but the other three keys are required and counts
    // must be whole and not negative. 18446744073709551615 is 2^64 - 1: it parses as an unsigned
    // number, and an unchecked conversion to a signed 64-bit count would turn it into -1.
    const Case cases[] = {
        {R"({"eyesClosed":0,"faces":1,"sharpness":7,"extra":true})", true}, // any order, unknown keys
        {R"({"sharpness":7,"faces":1,"eyesClosed":0,"faceQuality":null})", true},
        {R"({"sharpness":7,"faces":1})", false},
        {R"({"sharpness":7,"faces":2.5,"eyesClosed":0})", false},
        {R"({"sharpness":7,"faces":"1","eyesClosed":0})", false},
        {R"({"sharpness":7,"faces":1,"eyesClosed":18446744073709551615})", false},
        {R"({"sharpness":7,"faces":-1,"eyesClosed":0})", false},
        {R"({"sharpness":-7,"faces":1,"eyesClosed":0})", false},
        {R"({"sharpness":"7","faces":1,"eyesClosed":0})", false},
        {R"({"sharpness":7,"faces":1,"eyesClosed":0,"faceQuality":1.5})", false},
        {R"({"sharpness":7,"faces":1,"eyesClosed":0,"faceQuality":"high"})", false},
        {R"([7,1,0])", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Parsed outside the expectation, so that a throw inside it can only come from the
        // conversion.
        const auto json = nlohmann::json::parse(c.text);
        if (c.decodes) {
            EXPECT_NO_THROW(json.get<Assessment>());
        } else {
            EXPECT_THROW(json.get<Assessment>(), nlohmann::json::exception);
        }
    }
}
