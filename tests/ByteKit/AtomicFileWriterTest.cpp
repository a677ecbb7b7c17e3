#include "ByteKit/AtomicFile.h"
#include "FileHelpers.h"
#include "support/Files.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

using namespace ByteKit;
using namespace FileHelpers;

TEST(AtomicFileWriter, PiecesAppearTogetherOnlyAtCommit) {
    TestSupport::TempDir dir;
    const auto file = dir.write("clip.mp4", "old contents that are longer");
    AtomicFileWriter writer(file);
    ASSERT_FALSE(writer.open());
    ASSERT_FALSE(writer.write(span("new ")));
    ASSERT_FALSE(writer.write(span("clip")));
    EXPECT_EQ(TestSupport::fileText(file), "old contents that are longer");
    ASSERT_FALSE(writer.commit());
    EXPECT_EQ(TestSupport::fileText(file), "new clip");
    EXPECT_EQ(entries(dir.path()), 1u);
}

TEST(AtomicFileWriter, UncommittedWriterLeavesNothingBehind) {
    TestSupport::TempDir dir;
    const auto file = dir.write("clip.mp4", "old");
    {
        AtomicFileWriter writer(file);
        ASSERT_FALSE(writer.open());
        ASSERT_FALSE(writer.write(span("half a movie")));
    }
    EXPECT_EQ(TestSupport::fileText(file), "old");
    EXPECT_EQ(entries(dir.path()), 1u);
}

TEST(AtomicFileWriter, FailuresAreReportedAndCleanedUp) {
    TestSupport::TempDir dir;
    // A non-empty folder under the target name makes the rename fail, for root too.
    dir.write("clip.mp4/inside", "old");
    AtomicFileWriter writer(dir / "clip.mp4");
    ASSERT_FALSE(writer.open());
    ASSERT_FALSE(writer.write(span("new")));
    EXPECT_TRUE(writer.commit());
    EXPECT_TRUE(writer.write(span("more")));
    EXPECT_EQ(entries(dir.path()), 1u);

    AtomicFileWriter nowhere(dir / "missing/clip.mp4");
    EXPECT_TRUE(nowhere.open());
    EXPECT_TRUE(nowhere.commit());
}
