/*
 * Exercises the preview loader on real files written to a temporary folder, from plain JPEGs to
 * RAW-like files with embedded JPEGs and a generated DNG. Most tests build a file, wrap its path
 * in a shot, ask for a preview within a pixel bound, then judge the source by size and colour: the
 * quadrants picture stands for the right photo, plain blue for a thumbnail. The expected order is
 * a rendered file first, then embedded pictures, then developing the RAW. Full resolution differs
 * in that it develops the RAW first and returns the picture already upright.
 */
#include "SelvoKit/PreviewLoader.h"

#include "ImageFixtures.h"
#include "Pictures.h"
#include "support/Files.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace SelvoKit;

namespace {

// The checks that a preview is still cached hold only while nothing is evicted, so this has to
// stay well above the cost of the previews made here.
constexpr std::size_t costLimit = 100'000'000;

} // namespace

TEST(PreviewLoader, CachesEachBoundOfTheDisplayFile) {
    TestSupport::TempDir dir;
    const auto jpeg = dir.write("IMG_1.JPG", Pictures::text(Pictures::jpeg(Pictures::quadrants(800, 600))));
    const Shot shot("IMG_1", {jpeg});
    PreviewLoader loader(costLimit);

    EXPECT_FALSE(loader.cached(shot, 400));
    // The bound applies to the longer side: 800 × 600 within 400 becomes 400 × 300.
    const auto preview = loader.preview(shot, 400);
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->image->width(), 400);
    EXPECT_EQ(preview->orientation, 1);
    const auto hit = loader.cached(shot, 400);
    ASSERT_TRUE(hit);
    // Compares the pointers, so the hit must be the very same picture and not an equal copy
    // decoded again.
    EXPECT_EQ(hit->image, preview->image);
    // Each bound is cached on its own; having the 400 preview does not answer a request for 1024.
    EXPECT_FALSE(loader.cached(shot, 1024));
}

TEST(PreviewLoader, AFailedDecodeIsNotCachedSoTheNextRequestTriesAgain) {
    TestSupport::TempDir dir;
    const auto file = dir.write("IMG_2.JPG", "not a picture");
    const Shot shot("IMG_2", {file});
    PreviewLoader loader(costLimit);

    EXPECT_FALSE(loader.preview(shot, 400));
    EXPECT_FALSE(loader.cached(shot, 400));
    // Replaces the contents under the same path, so the second request succeeds only if the
    // earlier failure was not remembered.
    dir.write("IMG_2.JPG", Pictures::text(Pictures::jpeg(Pictures::quadrants(64, 48))));
    const auto preview = loader.preview(shot, 400);
    ASSERT_TRUE(preview);
    // The picture is smaller than the bound and comes back at its own size, not enlarged to 400.
    EXPECT_EQ(preview->image->width(), 64);
}

namespace {

// A RAW-like file holding a blue 160 × 120 thumbnail and the 1616 × 1080 quadrants picture.
ByteKit::Bytes rawWithTwoPreviews(int orientation = 1) {
    // The offsets leave the first 4096 bytes to the TIFF header and directory and put the second
    // picture at 65536. The blue thumbnail must end before that, as rawLike needs each offset past
    // the previous picture's end.
    return Pictures::rawLike({{4096, Pictures::jpeg(Pictures::filled(160, 120, Pictures::blue))},
                              {64 * 1024, Pictures::jpeg(Pictures::quadrants(1616, 1080))}},
                             512 * 1024, orientation);
}

// Two opposite corners are enough to tell the picture from the plain blue thumbnail and from a
// copy turned by 180 degrees, where red and white would trade places.
bool isQuadrants(const Image& image) {
    return Pictures::near(Pictures::colourAt(image, 0.25, 0.25), Pictures::red) &&
           Pictures::near(Pictures::colourAt(image, 0.75, 0.75), Pictures::white);
}

} // namespace

TEST(PreviewLoader, APhotoWithAHeaderWarningShowsItselfNotItsThumbnail) {
    TestSupport::TempDir dir;
    const auto photo = Pictures::withExifThumbnail(Pictures::jpeg(Pictures::quadrants(800, 600)),
                                                   Pictures::jpeg(Pictures::filled(160, 120, Pictures::blue)));
    // 0xDB marks a quantisation table, which the decoder needs. The two stray bytes bring on a
    // warning while the photo stays readable, so a loader that took the warning for a failure
    // would fall back to the blue thumbnail.
    const auto file = dir.write("IMG_9.JPG", Pictures::text(Pictures::withStrayBytesBefore(photo, 0xDB, 2)));
    const Shot shot("IMG_9", {file});

    const auto preview = PreviewLoader(costLimit).preview(shot, 400);
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->image->width(), 400);
    EXPECT_TRUE(isQuadrants(*preview->image));
    // The same file must also pass at full size, where 160 × 120 would show that the thumbnail was
    // taken.
    const auto full = PreviewLoader::fullResolution(shot);
    ASSERT_TRUE(full);
    EXPECT_EQ(full->image->width(), 800);
    EXPECT_EQ(full->image->height(), 600);
}

TEST(PreviewLoader, ARenderedTwinServesUprightWithoutOpeningTheRAWFile) {
    TestSupport::TempDir dir;
    const auto jpeg = dir.write("IMG_3.JPG", Pictures::text(Pictures::jpeg(Pictures::quadrants(800, 600))));
    Shot shot("IMG_3", {dir / "IMG_3.CR3", jpeg}); // the RAW file does not even exist
    // Orientation 6 is a quarter turn. Applied to the twin it would give a preview 300 wide, so
    // the width of 400 below shows that the shot's value is left out for a rendered file.
    shot.orientation = 6;
    const auto preview = PreviewLoader(costLimit).preview(shot, 400);
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->orientation, 1);
    EXPECT_EQ(preview->image->width(), 400);
}

TEST(PreviewLoader, TheSmallestEmbeddedPictureReachingTheBoundServesWithTheRAWsOrientation) {
    TestSupport::TempDir dir;
    const auto raw = dir.write("IMG_4.NEF", Pictures::text(rawWithTwoPreviews(8)));
    const Shot shot("IMG_4", {raw}); // its orientation not read yet: the file's own serves
    struct Case {
        int maxPixels, width, height;
        // Tells which embedded picture is expected, since the size alone does not prove the
        // source: blue for the thumbnail, quadrants for the large one.
        bool fromThumbnail;
    };
    // At 4000 no picture is large enough: the largest complete one comes back at its own size.
    const Case cases[] = {{400, 400, 267, false}, {1616, 1616, 1080, false}, {4000, 1616, 1080, false},
                          {100, 100, 75, true}, {160, 160, 120, true}, {161, 161, 108, false}};
    // The bounds 160 and 161 sit on either side of the thumbnail's width: at 160 it still reaches
    // the bound, at 161 the large picture is scaled down instead, 1080 × 161 / 1616 giving a
    // height of 108. The sizes are those of the stored pixels; orientation 8 is only reported, not
    // applied.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maxPixels);
        // A new loader for each bound, so no case can be answered from the cache of an earlier
        // one.
        const auto preview = PreviewLoader(costLimit).preview(shot, c.maxPixels);
        ASSERT_TRUE(preview);
        EXPECT_EQ(preview->orientation, 8);
        EXPECT_EQ(preview->image->width(), c.width);
        EXPECT_EQ(preview->image->height(), c.height);
        if (c.fromThumbnail) {
            EXPECT_TRUE(Pictures::near(Pictures::colourAt(*preview->image, 0.5, 0.5), Pictures::blue));
        } else {
            EXPECT_TRUE(isQuadrants(*preview->image));
        }
    }
}

TEST(PreviewLoader, APictureBeyondTheFirstTwelveMebibytesIsFoundWhenTheFirstHoldNoneLargeEnough) {
    TestSupport::TempDir dir;
    constexpr std::size_t twelveMiB = 12 * 1024 * 1024;
    // The thumbnail within the first 12 MiB is complete but only 160 wide, short of the bound of
    // 400. The loader has to read on instead of settling for it; settling would give a width of
    // 160 and fail below.
    const auto bytes = Pictures::rawLike({{4096, Pictures::jpeg(Pictures::filled(160, 120, Pictures::blue))},
                                          {twelveMiB + 4096, Pictures::jpeg(Pictures::quadrants(1616, 1080))}},
                                         twelveMiB + 512 * 1024);
    const Shot shot("IMG_5", {dir.write("IMG_5.ARW", Pictures::text(bytes))});
    const auto preview = PreviewLoader(costLimit).preview(shot, 400);
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->image->width(), 400);
    EXPECT_TRUE(isQuadrants(*preview->image));
}

TEST(PreviewLoader, AnIncompletePictureIsNeverTried) {
    TestSupport::TempDir dir;
    ByteKit::Bytes cutOff = Pictures::jpeg(Pictures::quadrants(1616, 1080));
    cutOff.resize(cutOff.size() - 2); // no end-of-image marker: cut off by the next picture
    // The third picture starts on the very byte where the cut-off one stops, so its start of image
    // follows with no end marker in between. It is also smaller than the first, so picking the
    // last complete picture instead of the largest would give green.
    const auto bytes = Pictures::rawLike({{4096, Pictures::jpeg(Pictures::filled(160, 120, Pictures::blue))},
                                          {64 * 1024, cutOff},
                                          {64 * 1024 + cutOff.size(), Pictures::jpeg(Pictures::filled(32, 24, Pictures::green))}},
                                         512 * 1024);
    const Shot shot("IMG_6", {dir.write("IMG_6.ORF", Pictures::text(bytes))});
    const auto preview = PreviewLoader(costLimit).preview(shot, 400);
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->image->width(), 160); // the largest complete picture
    EXPECT_TRUE(Pictures::near(Pictures::colourAt(*preview->image, 0.5, 0.5), Pictures::blue));
}

TEST(PreviewLoader, AnUndecodableRenderedFileFallsBackToTheFirstFilesEmbeddedPictures) {
    TestSupport::TempDir dir;
    ByteKit::Bytes damaged = rawWithTwoPreviews();
    damaged[0] = 'M'; // announces a TIFF that libtiff cannot read
    // The TIF extension makes this a rendered file, so decoding it whole is tried first. Only when
    // that fails are the embedded JPEGs in the same file searched, and those are untouched by the
    // changed first byte.
    const Shot shot("IMG_7", {dir.write("IMG_7.TIF", Pictures::text(damaged))});
    PreviewLoader loader(costLimit);
    const auto preview = loader.preview(shot, 400);
    ASSERT_TRUE(preview);
    EXPECT_TRUE(isQuadrants(*preview->image));

    const Shot nothing("IMG_8", {dir.write("IMG_8.TIF", "II*\0 nothing to decode")});
    // With no embedded picture to fall back to, the result is empty and, as with any failed
    // decode, nothing is cached.
    EXPECT_FALSE(loader.preview(nothing, 400));
    EXPECT_FALSE(loader.cached(nothing, 400));
}

TEST(PreviewLoader, ARAWFileWithoutUsablePicturesIsDeveloped) {
    TestSupport::TempDir dir;
    const auto dng = dir / "IMG_9.DNG";
    ImageFixtures::writeDNG(dng, 128, 96);
    Shot shot("IMG_9", {dng});
    // Set to show that a developed picture does not take on the shot's orientation: turned by it,
    // the result would be 48 × 64 instead of 64 × 48.
    shot.orientation = 6;
    const auto preview = PreviewLoader(costLimit).preview(shot, 64);
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->orientation, 1); // developed upright
    EXPECT_EQ(preview->image->width(), 64);
    EXPECT_EQ(preview->image->height(), 48);
}

TEST(PreviewLoader, FullResolutionIsUprightAndFallsBackWhenTheRAWCannotBeDeveloped) {
    TestSupport::TempDir dir;
    const auto dng = dir / "A.DNG";
    ImageFixtures::writeDNG(dng, 128, 96);
    const auto twin = dir.write("B.JPG", Pictures::text(Pictures::jpeg(Pictures::quadrants(640, 480))));
    // Holds embedded pictures but no sensor data that can be developed. Beside a twin, the twin
    // must win although the embedded picture is larger: 640 × 480, not 1616 × 1080.
    const auto undevelopable = dir.write("B.CR2", Pictures::text(rawWithTwoPreviews()));
    // Orientation 6 swaps the sides, so the embedded 1616 × 1080 comes out as 1080 × 1616. Unlike
    // a preview, full resolution turns the pixels and reports orientation 1.
    const auto lone = dir.write("C.CR2", Pictures::text(rawWithTwoPreviews(6)));
    struct Case {
        const char* what;
        Shot shot;
        int width, height;
    };
    const Case cases[] = {
        {"developed RAW", Shot("A", {dng}), 128, 96},
        {"rendered twin of an undevelopable RAW", Shot("B", {undevelopable, twin}), 640, 480},
        {"largest embedded picture, turned upright", Shot("C", {lone}), 1080, 1616},
        {"rendered file alone", Shot("B", {twin}), 640, 480},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto full = PreviewLoader::fullResolution(c.shot);
        ASSERT_TRUE(full);
        EXPECT_EQ(full->orientation, 1);
        EXPECT_EQ(full->image->width(), c.width);
        EXPECT_EQ(full->image->height(), c.height);
    }
    // Nothing can be developed, no twin exists and no picture is embedded, so every fallback is
    // used up and the result is empty.
    EXPECT_FALSE(PreviewLoader::fullResolution(Shot("D", {dir.write("D.NEF", "nothing")})));
}

TEST(PreviewLoader, OrientationsComeFromTheFilesNeverTwice) {
    TestSupport::TempDir dir;
    // A rendered file's own orientation is applied to its pixels.
    const auto rendered = dir.write("IMG_10.JPG", Pictures::text(Pictures::jpeg(Pictures::quadrants(800, 600))));
    if (!Pictures::setOrientation(rendered, 6)) GTEST_SKIP() << "exiftool (libimage-exiftool-perl) is not installed";
    // Turned by orientation 6, the 800 × 600 picture becomes 600 × 800 and fits the bound as 300 ×
    // 400. The stored top left corner ends up at the top right, which is where red is looked for.
    const auto upright = PreviewLoader(costLimit).preview(Shot("IMG_10", {rendered}), 400);
    ASSERT_TRUE(upright);
    EXPECT_EQ(upright->orientation, 1);
    EXPECT_EQ(upright->image->width(), 300);
    EXPECT_EQ(upright->image->height(), 400);
    EXPECT_TRUE(Pictures::near(Pictures::colourAt(*upright->image, 0.75, 0.25), Pictures::red));

    // A picture inside a RAW file keeps its stored pixels and carries the RAW's orientation, not its own.
    const auto inner = dir.write("inner.jpg", Pictures::text(Pictures::jpeg(Pictures::quadrants(1616, 1080))));
    // Orientation 3 is half a turn. If the loader applied it, white would be at the top left and
    // the quadrants check would fail.
    Pictures::setOrientation(inner, 3);
    const auto raw = Pictures::rawLike({{64 * 1024, TestSupport::fileBytes(inner)}}, 256 * 1024, 6);
    const auto preview = PreviewLoader(costLimit).preview(Shot("IMG_11", {dir.write("IMG_11.CR2", Pictures::text(raw))}), 400);
    ASSERT_TRUE(preview);
    // Reporting 6 leaves the turning to the caller, so the pixels must not have been turned as
    // well.
    EXPECT_EQ(preview->orientation, 6);
    EXPECT_EQ(preview->image->width(), 400);
    EXPECT_TRUE(isQuadrants(*preview->image));
}

TEST(PreviewLoader, ServesManyThreadsAtOnce) {
    TestSupport::TempDir dir;
    const auto dng = dir / "A.DNG";
    ImageFixtures::writeDNG(dng, 128, 96);
    const std::vector<Shot> shots{
        Shot("A", {dng}),
        Shot("B", {dir.write("B.NEF", Pictures::text(rawWithTwoPreviews()))}),
        Shot("C", {dir.write("C.JPG", Pictures::text(Pictures::jpeg(Pictures::quadrants(800, 600))))}),
    };
    PreviewLoader loader(costLimit);
    std::atomic<int> made{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 6; ++i) {
                // Each thread starts at another shot, so different files are decoded at the same
                // moment. The bound of 64 falls on i = 1, 3 and 5, which reach all three shots in
                // every thread, as the cache check at the end needs.
                const Shot& shot = shots[static_cast<std::size_t>(t + i) % shots.size()];
                if (loader.preview(shot, i % 2 ? 64 : 400)) ++made;
                // The result is ignored; the call is there to develop and decode alongside the
                // cached path.
                PreviewLoader::fullResolution(shot);
            }
        });
    }
    for (auto& thread : threads) thread.join();
    // Six threads with six requests each, and not one may fail.
    EXPECT_EQ(made, 36);
    for (const auto& shot : shots) EXPECT_TRUE(loader.cached(shot, 64)) << shot.id;
}
