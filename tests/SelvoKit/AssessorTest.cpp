/*
 * Pins down the assessor's four measurements on small synthetic inputs whose right answers can be
 * worked out by hand. Sharpness is checked on drawn pictures, while the soft-photo and burst
 * choices get ready-made results, so they do not depend on any pixels. Eye openness is checked on
 * bare outlines. The tests share no state, and each expected number follows from the input beside
 * it.
 */
#include "SelvoKit/Assessor.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace SelvoKit;

namespace {

// Calls `grey` once for each pixel and writes its value to all three colour channels, so a
// conversion to grey gives the same value back. Alpha is fixed at 255.
Image filled(int width, int height, const std::function<std::uint8_t(int x, int y)>& grey) {
    Image image(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            auto* pixel = image.row(y) + x * 4;
            pixel[0] = pixel[1] = pixel[2] = grey(x, y);
            pixel[3] = 255;
        }
    }
    return image;
}

// Columns alternating black and white `period / 2` pixels wide.
Image stripes(int width, int height, int period) {
    // With period 4, x = 0 and 1 are black and 2 and 3 white. The period has to be at least 2:
    // with 1, `period / 2` is 0 and the whole picture turns white.
    return filled(width, height, [&](int x, int) { return x % period < period / 2 ? 0 : 255; });
}

} // namespace

// For a white pixel in one-pixel stripes the four neighbours add up to 2 × 255, and minus 4 × 255
// that leaves −510; a black pixel gets 510 − 0. The values average zero, so their variance is
// 510².
TEST(AssessorSharpness, MeasuresTheLaplacianOfAGreyCopy) {
    // One-pixel stripes: the Laplacian alternates between +510 and −510 inside the picture.
    EXPECT_NEAR(Assessor::sharpness(stripes(40, 30, 2)), 510.0 * 510.0, 1.0);
    EXPECT_EQ(Assessor::sharpness(filled(64, 48, [](int, int) { return 128; })), 0.0);
    // Pictures above the working size are halved first: two-pixel stripes become one-pixel stripes.
    EXPECT_NEAR(Assessor::sharpness(stripes(2048, 64, 4)), 510.0 * 510.0, 1.0);
    // …and one-pixel stripes average out to an even grey.
    EXPECT_LT(Assessor::sharpness(stripes(2048, 64, 2)), 1.0);
}

TEST(AssessorSharpness, OnlyTheSharpestTileCounts) {
    // The detail fills 20 × 20 of 80 × 80 pixels, a sixteenth of the area. A variance over the
    // whole picture would fall far below the 0.9 asked for here, so this passes only if tiles are
    // measured separately.
    const auto detailInOneTile = filled(80, 80, [](int x, int y) { return x < 20 && y < 20 && x % 2 ? 255 : 0; });
    const auto detailEverywhere = filled(80, 80, [](int x, int) { return x % 2 ? 255 : 0; });
    EXPECT_GT(Assessor::sharpness(detailInOneTile), 0.9 * Assessor::sharpness(detailEverywhere));
}

TEST(AssessorSharpness, TinyPicturesAreMeasuredWithoutFailing) {
    // The 3 × 5000 strip is also above the working size, so it has to survive being scaled down
    // with only three pixels of width to lose.
    for (const auto& [width, height] : {std::pair{1, 1}, {5, 3}, {3, 5000}}) {
        SCOPED_TRACE(std::to_string(width) + " × " + std::to_string(height));
        const double sharpness = Assessor::sharpness(stripes(width, height, 2));
        EXPECT_TRUE(std::isfinite(sharpness));
        EXPECT_GE(sharpness, 0.0);
    }
}

TEST(AssessorSoft, NamesPhotosFarBelowTheMedian) {
    // Photo i is named "p<i>".
    const auto results = [](std::initializer_list<double> values) {
        AssessmentMap results;
        // The key is built before `operator[]` inserts the entry, so the size still counts the
        // earlier photos and the first one is "p0".
        for (double value : values) results["p" + std::to_string(results.size())].sharpness = value;
        return results;
    };
    using Ids = std::unordered_set<std::string>;
    struct Case {
        AssessmentMap results;
        double fraction;
        Ids soft;
    };
    // In the last rows with six values the median is 4. Fraction 0.5 puts the threshold at 2, and
    // only the 1 is below it; 0.51 gives 2.04, which takes in the 2 as well. With all zeros the
    // threshold is 0 and nothing lies below it.
    const Case cases[] = {
        {results({1, 2, 3, 100}), 0.1, {}},             // too few to judge
        {results({100, 100, 100, 100, 5}), 0.1, {"p4"}}, // median 100, threshold 10
        {results({100, 100, 100, 100, 10}), 0.1, {}},    // exactly at the threshold: not soft
        {results({6, 5, 4, 3, 2, 1}), 0.5, {"p5"}},      // the median of an even count is the upper middle: 4
        {results({6, 5, 4, 3, 2, 1}), 0.51, {"p4", "p5"}},
        {results({0, 0, 0, 0, 0}), 0.1, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Assessor::soft(c.results, c.fraction), c.soft);
    }
}

TEST(AssessorBestOfBursts, PrefersOpenEyesThenQualityThenSharpness) {
    const auto result = [](double sharpness, std::int64_t eyesClosed, std::optional<double> quality) {
        return Assessment{sharpness, 1, eyesClosed, quality};
    };
    struct Case {
        const char* what;
        Assessment first;
        Assessment second;
        const char* best;
    };
    // Qualities 0.50 and 0.54 differ by 0.04 and count as equal, so sharpness 200 beats 100. At
    // 0.56 the difference is 0.06, and the better quality wins with half the sharpness.
    const Case cases[] = {
        {"closed eyes lose to open ones", result(500, 1, 0.9), result(100, 0, 0.2), "b"},
        {"quality within 0.05: sharpness decides", result(200, 0, 0.50), result(100, 0, 0.54), "a"},
        {"quality beyond 0.05 wins", result(200, 0, 0.50), result(100, 0, 0.56), "b"},
        {"one quality missing: sharpness decides", result(100, 0, std::nullopt), result(200, 0, 0.9), "b"},
        {"both closed: sharpness decides", result(100, 2, std::nullopt), result(200, 1, std::nullopt), "b"},
        {"equal results: the first", result(100, 0, 0.5), result(100, 0, 0.5), "a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Assessor::bestOfBursts({{"a", "b"}}, {{"a", c.first}, {"b", c.second}}),
                  std::unordered_set<std::string>{c.best});
    }

    // No result here has a quality, so sharpness alone decides: "b" wins its burst with 3. The
    // empty burst adds nothing, "unchecked" has no result and cannot win, and "d" wins two bursts
    // but appears once in the set.
    const AssessmentMap results{{"a", result(1, 0, {})}, {"b", result(3, 0, {})}, {"c", result(2, 0, {})},
                                     {"d", result(5, 0, {})}};
    EXPECT_EQ(Assessor::bestOfBursts({{"a", "b", "c"}, {}, {"d", "unchecked"}, {"d"}}, results),
              (std::unordered_set<std::string>{"b", "d"}));
}

TEST(AssessorOpenness, HeightOfTheOutlineOverItsWidth) {
    // The points run from one corner over the upper lid to the other corner and back along the
    // lower lid. `eye(1)` is 2 high and 10 wide, hence 0.2.
    const auto eye = [](double lid) {
        return EyeOutline{{0, 0}, {3, -lid}, {7, -lid}, {10, 0}, {7, lid}, {3, lid}};
    };
    EXPECT_DOUBLE_EQ(Assessor::openness(eye(1)), 0.2);
    EXPECT_DOUBLE_EQ(Assessor::openness(eye(0)), 0.0);
    // An outline that cannot be measured gives 1.0, far from the 0.0 of a shut eye.
    EXPECT_DOUBLE_EQ(Assessor::openness({}), 1.0);
    EXPECT_DOUBLE_EQ(Assessor::openness({{4, 4}, {4, 4}, {4, 4}, {4, 4}}), 1.0); // no width
    // Turned with the head, the eye keeps its openness.
    const double turn = 0.5;
    EyeOutline turned;
    for (const auto& point : eye(1))
        turned.push_back({point.x * std::cos(turn) - point.y * std::sin(turn),
                          point.x * std::sin(turn) + point.y * std::cos(turn)});
    // The upright bounding box of the turned eye would give about 0.55, so height and width have
    // to be taken along the eye's own axes.
    EXPECT_NEAR(Assessor::openness(turned), 0.2, 1e-12);
}
