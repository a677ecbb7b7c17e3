/*
 * Checks that a face found by the detector is confirmed at its own rectangle and rejected at
 * rectangles that miss it. The detector supplies the true position, from which the wrong ones are
 * derived.
 */
#include "SelvoKit/FaceConfirmation.h"

#include "SelvoKit/DlibFaceEngine.h"
#include "SelvoKit/FaceRules.h"
#include "SelvoKit/ImageFile.h"

#include "support/Fixtures.h"

#include <gtest/gtest.h>

using namespace SelvoKit;

TEST(FaceConfirmation, LooksOnlyWhereTheFaceIs) {
    const auto image = ImageFile::decode(TestSupport::fixture("faces/astronaut.jpg"), 1024);
    ASSERT_TRUE(image);
    // Kept at the image's own size, so detection and confirmation share one set of coordinates.
    const auto grey = greyImage(*image, image->width(), image->height());
    const auto found = DlibFaceEngine().find(grey, Assessor::smallestFace, 0);
    // Must stop here on failure, since `found[0]` is read next.
    ASSERT_EQ(found.size(), 1u);
    const auto face = found[0].rect();
    EXPECT_TRUE(FaceConfirmation::confirmed(grey, face));

    const struct {
        const char* what;
        PixelRect rect;
    } elsewhere[] = {
        {"no size", {face.left, face.top, 0, 0}},
        {"outside the picture", {grey.width + 10, 0, face.width, face.height}},
        {"beside the face", {face.left + face.width * 2, face.top, face.width, face.height}},
        {"a quarter of its size", {face.left, face.top, face.width / 4, face.height / 4}},
    };
    for (const auto& c : elsewhere) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(FaceConfirmation::confirmed(grey, c.rect));
    }
}
