/*
 * Runs the face part of the assessor against a fake detector, to pin how two sources are combined.
 * Landmarks are looked up on the upright working image; only if a face is large enough is the
 * larger preview requested and the blink test run on it. Counts, closed eyes and best quality then
 * go into the assessment passed in. The fake notes the image sizes and face counts it receives,
 * which shows the path taken as well as the result.
 */
#include "SelvoKit/Assessor.h"

#include <gtest/gtest.h>

#include <memory>

using namespace SelvoKit;

namespace {

struct Size {
    int width;
    int height;
    bool operator==(const Size&) const = default;
};

// Answers with the faces it is given and notes the size of every image it is shown.
class FakeDetector final : public FaceDetector {
public:
    // nullopt means that detection failed, while an empty list means that it worked and found no
    // face.
    std::optional<std::vector<LandmarkedFace>> found = std::vector<LandmarkedFace>{};
    std::vector<BlinkFace> blinking;
    std::vector<Size> landmarkImages;
    std::vector<Size> blinkImages;
    std::vector<std::size_t> blinkHints; // how many faces it was told of

    std::optional<std::vector<LandmarkedFace>> landmarks(const Image& upright) override {
        landmarkImages.push_back({upright.width(), upright.height()});
        return found;
    }
    std::vector<BlinkFace> blinks(const Image& upright, const std::vector<FaceBox>& near) override {
        blinkImages.push_back({upright.width(), upright.height()});
        blinkHints.push_back(near.size());
        return blinking;
    }
};

// An eye of the given openness.
EyeOutline eye(double openness) {
    // The outline is 10 wide and reaches lid above and below the middle, so its height is openness
    // * 10 and height over width equals openness. For 0.3, lid is 1.5 and the height 3.
    const double lid = openness * 5;
    return {{0, 0}, {3, -lid}, {7, -lid}, {10, 0}, {7, lid}, {3, lid}};
}

// Width is a fraction of the image, so 0.04 is 4 %. Both eyes default to 0.3, clearly open.
LandmarkedFace face(double width, std::optional<double> quality = std::nullopt, double left = 0.3,
                    double right = 0.3) {
    return {{0.1, 0.1, width, width}, eye(left), eye(right), quality};
}

// Empty outlines give no openness to judge, so such a face counts as a face but not as one with
// closed eyes.
LandmarkedFace faceWithoutEyes(double width) { return {{0.1, 0.1, width, width}, {}, {}, std::nullopt}; }

BlinkFace blink(double width, bool leftClosed, bool rightClosed) {
    return {{0.2, 0.2, width, width}, leftClosed, rightClosed};
}

SharedImage blank(int width, int height) {
    auto image = std::make_shared<Image>(width, height);
    std::fill(image->pixels(), image->pixels() + image->byteSize(), 0);
    return image;
}

} // namespace

TEST(AssessorFaces, CombinesLandmarksAndBlinkVerdicts) {
    using Faces = std::vector<LandmarkedFace>;
    // largerCalls is also the expected number of blink tests, since each test follows one request
    // for the larger preview.
    struct Case {
        const char* what;
        std::optional<Faces> found;
        std::vector<BlinkFace> blinking;
        std::int64_t faces;
        std::int64_t eyesClosed;
        std::optional<double> quality;
        int largerCalls;
        std::size_t hints; // faces the blink test is told of
    };
    // A face of 0.04 counts and one of 0.03 does not, and eyes count as closed only if both are.
    // With three landmark faces and two usable blink faces the larger count, 3, wins, but the
    // blink verdicts decide on closed eyes, so the third face's outlines of 0.01 are ignored.
    // Without blink faces the outlines decide: 0.05 and 0.1 are both below 0.12, while 0.05 and
    // 0.3 leave one eye open. Quality may come from a face too small to count, as with 0.9 at a
    // width of 0.02.
    const Case cases[] = {
        {"detection fails", std::nullopt, {}, 0, 0, std::nullopt, 0, 0},
        {"no face", Faces{}, {}, 0, 0, std::nullopt, 0, 0},
        {"a face below 4 % counts for quality only", Faces{face(0.03, 0.7)}, {blink(0.1, true, true)}, 0, 0, 0.7, 0, 0},
        {"both eyes closed", Faces{face(0.04, 0.6)}, {blink(0.1, true, true)}, 1, 1, 0.6, 1, 1},
        {"one eye closed is open", Faces{face(0.1)}, {blink(0.1, true, false)}, 1, 0, std::nullopt, 1, 1},
        {"more landmark faces: their count, blink verdicts",
         Faces{face(0.1), face(0.1), face(0.1, std::nullopt, 0.01, 0.01)},
         {blink(0.1, true, true), blink(0.1, false, false), blink(0.03, true, true)}, 3, 1, std::nullopt, 1, 3},
        {"more blink faces: their count", Faces{face(0.1)}, {blink(0.1, false, false), blink(0.05, true, true)}, 2,
         1, std::nullopt, 1, 1},
        {"no blink face: closed outlines below 0.12",
         Faces{face(0.1, std::nullopt, 0.05, 0.1), face(0.1, std::nullopt, 0.05, 0.3),
               face(0.1, std::nullopt, 0.15, 0.15), faceWithoutEyes(0.1)},
         {}, 4, 1, std::nullopt, 1, 4},
        {"blink faces below 4 % are ignored", Faces{face(0.1, std::nullopt, 0.05, 0.05)}, {blink(0.03, false, false)},
         1, 1, std::nullopt, 1, 1},
        {"the best quality of any face", Faces{face(0.1, 0.4), face(0.02, 0.9), face(0.1)}, {}, 2, 0, 0.9, 1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeDetector detector;
        detector.found = c.found;
        detector.blinking = c.blinking;
        int largerCalls = 0;
        // Counting the calls shows that the preview is requested only when a face counts, and then
        // once.
        const Assessor::LargerPreview larger = [&]() -> std::optional<ShotPreview> {
            ++largerCalls;
            return ShotPreview{blank(40, 30), 1};
        };
        Assessment assessment{12.5, 0, 0, std::nullopt};
        Assessor::faces(*blank(20, 15), 1, larger, detector, assessment);
        // Sharpness is set beforehand and must come through untouched.
        EXPECT_EQ(assessment.sharpness, 12.5);
        EXPECT_EQ(assessment.faces, c.faces);
        EXPECT_EQ(assessment.eyesClosed, c.eyesClosed);
        EXPECT_EQ(assessment.faceQuality, c.quality);
        EXPECT_EQ(largerCalls, c.largerCalls);
        EXPECT_EQ(detector.blinkImages.size(), static_cast<std::size_t>(c.largerCalls));
        // Empty if no blink test is expected, otherwise one entry with the number of faces passed
        // on; faces that are too small are not among them.
        EXPECT_EQ(detector.blinkHints, std::vector<std::size_t>(c.largerCalls, c.hints));
    }
}

TEST(AssessorFaces, LooksAtUprightImagesAndFallsBackToTheWorkingOne) {
    struct Case {
        const char* what;
        int orientation;
        std::optional<ShotPreview> larger;
        bool hasLarger;
        Size landmarkImage;
        Size blinkImage;
    };
    // Orientations 5 to 8 swap the sides, so 40 x 30 becomes 30 x 40, and each image is turned by
    // its own orientation. Values outside 1 to 8, here 9, 0 and -1, leave the image as it is.
    const Case cases[] = {
        {"turned working image, larger one upright", 6, ShotPreview{blank(80, 60), 1}, true, {30, 40}, {80, 60}},
        {"larger image turned by its own orientation", 1, ShotPreview{blank(80, 60), 8}, true, {40, 30}, {60, 80}},
        {"no larger image", 5, std::nullopt, true, {30, 40}, {30, 40}},
        {"no way to get one", 7, std::nullopt, false, {30, 40}, {30, 40}},
        {"orientation out of range counts as upright", 9, ShotPreview{blank(80, 60), 0}, true, {40, 30}, {80, 60}},
        {"negative orientation too", -1, std::nullopt, true, {40, 30}, {40, 30}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeDetector detector;
        detector.found = std::vector{face(0.1)};
        const Assessor::LargerPreview larger = [&] { return c.larger; };
        Assessment assessment;
        // A null function and a function that returns nothing must end the same way: the blink
        // test gets the working image, already turned upright.
        Assessor::faces(*blank(40, 30), c.orientation, c.hasLarger ? larger : nullptr, detector, assessment);
        EXPECT_EQ(detector.landmarkImages, std::vector{c.landmarkImage});
        EXPECT_EQ(detector.blinkImages, std::vector{c.blinkImage});
    }
}

TEST(AssessorFaces, AssessMeasuresSharpnessAndFaces) {
    FakeDetector detector;
    detector.found = std::vector{face(0.2, 0.8)};
    detector.blinking = {blink(0.2, true, true)};
    const auto assessment = Assessor::assess(*blank(64, 48), 1, nullptr, detector);
    // A blank picture has no detail, so its sharpness is exactly 0. With no function for a larger
    // preview, the blink verdict comes from the working image itself.
    EXPECT_EQ(assessment, (Assessment{0, 1, 1, 0.8}));
}
