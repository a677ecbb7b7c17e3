#include "SelvoKit/PreviewLoader.h"

#include "Pictures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace SelvoKit;

namespace {

constexpr std::size_t costLimit = 100'000'000;

} // namespace

TEST(PreviewLoader, CachesEachBoundOfTheDisplayFile) {
    TestSupport::TempDir dir;
    const auto jpeg = dir.write("IMG_1.JPG", Pictures::text(Pictures::jpeg(Pictures::quadrants(800, 600))));
    const Shot shot("IMG_1", {jpeg});
    PreviewLoader loader(costLimit);

    EXPECT_FALSE(loader.cached(shot, 400));
    const auto preview = loader.preview(shot, 400);
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->image->width(), 400);
    EXPECT_EQ(preview->orientation, 1);
    const auto hit = loader.cached(shot, 400);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->image, preview->image);
    EXPECT_FALSE(loader.cached(shot, 1024));
}

TEST(PreviewLoader, AFailedDecodeIsNotCachedSoTheNextRequestTriesAgain) {
    TestSupport::TempDir dir;
    const auto file = dir.write("IMG_2.JPG", "not a picture");
    const Shot shot("IMG_2", {file});
    PreviewLoader loader(costLimit);

    EXPECT_FALSE(loader.preview(shot, 400));
    EXPECT_FALSE(loader.cached(shot, 400));
    dir.write("IMG_2.JPG", Pictures::text(Pictures::jpeg(Pictures::quadrants(64, 48))));
    const auto preview = loader.preview(shot, 400);
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->image->width(), 64);
}
