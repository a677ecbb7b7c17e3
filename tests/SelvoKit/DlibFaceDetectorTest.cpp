/*
 * Runs the real face detector on picture fixtures and checks the faces, closed eyes and quality
 * that reach the assessment. Pictures are loaded at the assessor's working size and go through
 * `check`, which also counts requests for a larger preview. The last test goes below that level
 * and calls the engine and the confirmation step directly, to show that the low-scored fixtures
 * really take that path.
 */
#include "SelvoKit/DlibFaceDetector.h"

#include "SelvoKit/Assessor.h"
#include "SelvoKit/DlibFaceEngine.h"
#include "SelvoKit/FaceConfirmation.h"
#include "SelvoKit/ImageFile.h"
#include "SelvoKit/JPEGDecoder.h"

#include "Pictures.h"
#include "support/Files.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

using namespace SelvoKit;

namespace {

std::filesystem::path face(std::string_view name) { return TestSupport::fixture(std::string("faces/") + std::string(name)); }

// Throws with the file's name, so a fixture that cannot be read is not mistaken for a picture
// without faces.
Image decoded(std::string_view name) {
    auto image = ImageFile::decode(face(name), Assessor::workingPixels);
    if (!image) throw std::runtime_error("cannot decode " + std::string(name));
    return std::move(*image);
}

// The stored pixels, without the file's orientation applied.
Image storedPixels(std::string_view name) {
    auto image = decodeJPEG(TestSupport::fileBytes(face(name)), Assessor::workingPixels);
    if (!image) throw std::runtime_error("cannot decode " + std::string(name));
    return std::move(*image);
}

// Three passes of a box blur of the given radius: close to a Gaussian.
Image blurred(const Image& image, int radius) {
    Image result(image.width(), image.height());
    std::copy(image.pixels(), image.pixels() + image.byteSize(), result.pixels());
    for (int pass = 0; pass < 3; ++pass) {
        // Blurring along rows and then along columns equals a square box but reads far fewer
        // pixels: for radius 2, 5 + 5 instead of 25 for each one.
        for (int vertical = 0; vertical < 2; ++vertical) {
            // Each direction reads from a fresh copy. Summing from `result` itself would mix in
            // pixels already blurred in the same pass.
            Image source(result.width(), result.height());
            std::copy(result.pixels(), result.pixels() + result.byteSize(), source.pixels());
            for (int y = 0; y < result.height(); ++y) {
                for (int x = 0; x < result.width(); ++x) {
                    for (int c = 0; c < 4; ++c) {
                        int sum = 0;
                        int count = 0;
                        for (int d = -radius; d <= radius; ++d) {
                            const int sx = vertical ? x : x + d;
                            const int sy = vertical ? y + d : y;
                            // Neighbours outside the picture are left out of both sum and count,
                            // so the borders do not darken. At x = 0 with radius 2, three pixels
                            // are averaged. The pixel itself is always inside, so `count` is never
                            // 0.
                            if (sx < 0 || sy < 0 || sx >= result.width() || sy >= result.height()) continue;
                            sum += source.row(sy)[sx * 4 + c];
                            ++count;
                        }
                        result.row(y)[x * 4 + c] = static_cast<std::uint8_t>(sum / count);
                    }
                }
            }
        }
    }
    return result;
}

struct Checked {
    Assessment assessment;
    int largerCalls = 0;
};

Checked check(const Image& image, int orientation = 1) {
    // Built on the first call and shared by all later checks.
    static DlibFaceDetector detector;
    Checked checked;
    // Counts the request and supplies nothing, so the assessment has to finish with the picture it
    // was given.
    checked.assessment = Assessor::assess(image, orientation, [&]() -> std::optional<ShotPreview> {
        ++checked.largerCalls;
        return std::nullopt;
    }, detector);
    return checked;
}

} // namespace

TEST(DlibFaceDetector, FindsFacesAndClosedEyesInRealPictures) {
    struct Case {
        const char* what;
        Image image;
        int orientation;
        std::int64_t faces;
        std::int64_t eyesClosed;
        bool quality;
        int largerCalls;
    };
    // A larger preview is asked for once in the rows where a face counts, and not at all in the
    // others. The 3 % face shows that quality and count are separate: it has a quality, yet
    // `faces` stays 0. Both orientation rows use the same stored pixels, and the face is found
    // only when the right orientation comes with them.
    Case cases[] = {
        {"open eyes", decoded("astronaut.jpg"), 1, 1, 0, true, 1},
        {"eyes shut", decoded("astronaut-eyes-shut.jpg"), 1, 1, 1, true, 1},
        {"stored turned, orientation given", storedPixels("astronaut-orientation-6.jpg"), 6, 1, 0, true, 1},
        {"stored turned, orientation ignored", storedPixels("astronaut-orientation-6.jpg"), 1, 0, 0, false, 0},
        {"a face 3 % wide counts for quality only", decoded("face-3-percent.jpg"), 1, 0, 0, true, 0},
        {"a face 5 % wide", decoded("face-5-percent.jpg"), 1, 1, 0, true, 1},
        {"eyes shut in a soft, dim frame: scored low, confirmed", decoded("astronaut-eyes-shut-soft.jpg"), 1, 1, 1,
         true, 1},
        {"coins scored low, not confirmed", decoded("coins.jpg"), 1, 0, 0, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto checked = check(c.image, c.orientation);
        EXPECT_EQ(checked.assessment.faces, c.faces);
        EXPECT_EQ(checked.assessment.eyesClosed, c.eyesClosed);
        EXPECT_EQ(checked.assessment.faceQuality.has_value(), c.quality);
        if (checked.assessment.faceQuality) {
            EXPECT_GT(*checked.assessment.faceQuality, 0.0);
            EXPECT_LE(*checked.assessment.faceQuality, 1.0);
        }
        EXPECT_EQ(checked.largerCalls, c.largerCalls);
    }
}

TEST(DlibFaceDetector, QualityFallsWithBlurNotWithRecompression) {
    const auto original = decoded("astronaut.jpg");
    // A picture without a face quality counts as 0, so losing the face altogether is also a fall.
    const auto quality = [](const Image& image) { return check(image).assessment.faceQuality.value_or(0); };
    const double sharp = quality(original);
    const auto recompressed = decodeJPEG(Pictures::jpeg(original, 80), Assessor::workingPixels);
    ASSERT_TRUE(recompressed);
    // Recompression may move the quality by 0.02 at most, while the blur below must cost more than
    // 0.1, five times as much.
    EXPECT_NEAR(quality(*recompressed), sharp, 0.02);
    EXPECT_LT(quality(blurred(original, 2)), sharp - 0.1);
}

TEST(DlibFaceDetector, CountsFacesScoredBelowTheDetectorsCutOnlyWhenTheCascadeConfirmsThem) {
    DlibFaceEngine engine;
    for (const char* name : {"astronaut-eyes-shut-soft.jpg", "coins.jpg"}) {
        SCOPED_TRACE(name);
        const auto image = decoded(name);
        const auto grey = greyImage(image, image.width(), image.height());
        const auto found = engine.find(grey, Assessor::smallestFace, DlibFaceDetector::detectionThreshold);
        // Without any candidate the loop below would check nothing.
        ASSERT_FALSE(found.empty());
        bool confirmed = false;
        for (const auto& face : found) {
            // Each candidate must score under the sure cut; otherwise the picture would not depend
            // on confirmation at all.
            EXPECT_LT(face.confidence, DlibFaceDetector::sureScore);
            confirmed = confirmed || FaceConfirmation::confirmed(grey, face.rect());
        }
        // At least one candidate in the soft portrait must be confirmed and none among the coins,
        // which matches the counts of 1 and 0 that `check` gives for these two pictures.
        EXPECT_EQ(confirmed, std::string(name) != "coins.jpg");
    }
}
