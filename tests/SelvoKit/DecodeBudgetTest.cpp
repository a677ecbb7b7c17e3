#include "SelvoKit/DecodeBudget.h"

#include "HostilePictures.h"
#include "ImageFixtures.h"
#include "MemoryRise.h"
#include "Pictures.h"
#include "support/Files.h"
#include "support/TempDir.h"

#include "SelvoKit/ImageFile.h"

#include <gtest/gtest.h>

#include <turbojpeg.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <string>

using namespace SelvoKit;
using namespace std::chrono_literals;

TEST(DecodeBudget, RefusesWhatExceedsItAndWaitsForRoomInTurn) {
    DecodeBudget budget(100);
    EXPECT_FALSE(budget.reserve(101));
    auto held = budget.reserve(90);
    ASSERT_TRUE(held);
    EXPECT_EQ(budget.held(), 90u);

    auto large = std::async(std::launch::async, [&] { return budget.reserve(50).has_value(); });
    EXPECT_EQ(large.wait_for(100ms), std::future_status::timeout);
    // A small request that would fit waits behind the large one, which would otherwise never get its turn.
    auto small = std::async(std::launch::async, [&] { return budget.reserve(5).has_value(); });
    EXPECT_EQ(small.wait_for(100ms), std::future_status::timeout);

    held.reset();
    EXPECT_TRUE(large.get());
    EXPECT_TRUE(small.get());
    EXPECT_EQ(budget.held(), 0u);
}

TEST(DecodeBudget, AMovedReservationIsReleasedOnce) {
    DecodeBudget budget(10);
    auto first = budget.reserve(4);
    auto second = budget.reserve(6);
    ASSERT_TRUE(first && second);
    *first = std::move(*second);
    EXPECT_EQ(budget.held(), 6u);
    first.reset();
    second.reset();
    EXPECT_EQ(budget.held(), 0u);
}

namespace {

constexpr int side = 2000;

ByteKit::Bytes encodedJPEG(int flags) {
    const Image picture = Pictures::quadrants(side, side);
    tjhandle handle = tjInitCompress();
    unsigned char* output = nullptr;
    unsigned long size = 0;
    tjCompress2(handle, picture.pixels(), side, 0, side, TJPF_RGBA, &output, &size, TJSAMP_420, 90, flags);
    ByteKit::Bytes bytes(output, output + size);
    tjFree(output);
    tjDestroy(handle);
    return bytes;
}

// Writes a picture of `side` × `side` in one of the ways the decoders treat differently.
struct Picture {
    std::string what;
    std::string name;
    std::function<void(const std::filesystem::path&)> write;
};

const Picture pictures[] = {
    {"baseline JPEG", "baseline.jpg", [](auto& file) { TestSupport::writeFile(file, encodedJPEG(0)); }},
    {"progressive JPEG", "progressive.jpg",
     [](auto& file) { TestSupport::writeFile(file, encodedJPEG(TJFLAG_PROGRESSIVE)); }},
    {"PNG", "plain.png", [](auto& file) { TestSupport::writeFile(file, HostilePictures::blackPNG(side, side)); }},
    {"TIFF", "plain.tif", [](auto& file) { TestSupport::writeFile(file, HostilePictures::sharedStripTIFF(side, side, 16)); }},
};

} // namespace

// With all but 6 MB of the shared budget taken, previews of 2000 × 2000 pictures still decode; what needs the
// whole picture (its full size, libjpeg's coefficients of a progressive stream) waits until the room is given back.
TEST(DecodeBudget, DecodersWaitOnlyForWholePictureBuffers) {
    TestSupport::TempDir dir;
    struct Case {
        std::size_t picture;
        int maxPixels;
        bool waits;
    };
    const Case cases[] = {{0, 400, false}, {0, side, true}, {1, 400, true},
                          {2, 400, false}, {2, side, true}, {3, 400, false}, {3, side, true}};
    DecodeBudget& budget = DecodeBudget::shared();
    for (const Case& c : cases) {
        const Picture& picture = pictures[c.picture];
        SCOPED_TRACE(picture.what + " at " + std::to_string(c.maxPixels));
        const auto file = dir / picture.name;
        if (!std::filesystem::exists(file)) picture.write(file);

        auto taken = budget.reserve(budget.limit() - 6'000'000);
        ASSERT_TRUE(taken);
        auto decoded = std::async(std::launch::async, [&] { return ImageFile::decode(file, c.maxPixels); });
        if (c.waits) {
            EXPECT_EQ(decoded.wait_for(300ms), std::future_status::timeout);
            EXPECT_EQ(budget.held(), budget.limit() - 6'000'000);
        } else {
            EXPECT_EQ(decoded.wait_for(60s), std::future_status::ready);
        }
        taken.reset();
        const auto image = decoded.get();
        ASSERT_TRUE(image);
        EXPECT_EQ(image->width(), c.maxPixels);
        EXPECT_EQ(budget.held(), 0u);
    }
}

TEST(DecodeBudget, APictureLargerThanTheWholeBudgetIsRefused) {
    // 15,000² progressive: its coefficients (675 MB) fit beside a preview, not beside the full picture (900 MB).
    TestSupport::TempDir dir;
    const auto file = dir / "huge.jpg";
    TestSupport::writeFile(file, HostilePictures::progressiveJPEGClaiming(15'000, 15'000));
    EXPECT_FALSE(ImageFile::decode(file, 15'000));
}

// What LibRaw will hold is charged before it begins, at half size too: with room for a little less than the
// development's peak, the decode waits until the room is given back.
TEST(DecodeBudget, ARAWDevelopmentIsChargedAllItHolds) {
    TestSupport::TempDir dir;
    const auto file = dir / "IMG_0001.DNG";
    ImageFixtures::writeDNG(file, 1500, 1000);
    DecodeBudget& budget = DecodeBudget::shared();
    ASSERT_TRUE(ImageFile::decode(file, 400)); // this thread's processor is made once
    for (const int maxPixels : {400, 1500}) {
        SCOPED_TRACE(maxPixels);
        const auto rise = memoryRise([&] { EXPECT_TRUE(ImageFile::decode(file, maxPixels)); });
        if (!rise) GTEST_SKIP() << "memory cannot be measured here";

        auto taken = budget.reserve(budget.limit() - *rise * 9 / 10);
        ASSERT_TRUE(taken);
        auto decoded = std::async(std::launch::async, [&] { return ImageFile::decode(file, maxPixels); });
        EXPECT_EQ(decoded.wait_for(300ms), std::future_status::timeout);
        taken.reset();
        EXPECT_TRUE(decoded.get());
        EXPECT_EQ(budget.held(), 0u);
    }
}
