/*
 * Checks that files are replaced whole or not at all, first for one AtomicFileWriter and then for
 * a batch. A writer goes through open, any number of writes and commit, and the target keeps its
 * old contents until commit succeeds. These calls return an error that tests false on success, so
 * ASSERT_FALSE marks a step that must work and EXPECT_TRUE one that must fail. Counting folder
 * entries at the end reveals leftover temporary files.
 */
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
    // The old text is longer than the new, so writing over it in place would leave a visible tail.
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
        // The writer leaves scope without a commit, so its destructor has to discard the
        // half-written data.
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
    // A failed commit ends the writer's use: later data is refused. The one remaining entry is the
    // folder clip.mp4 itself.
    EXPECT_TRUE(writer.write(span("more")));
    EXPECT_EQ(entries(dir.path()), 1u);

    AtomicFileWriter nowhere(dir / "missing/clip.mp4");
    EXPECT_TRUE(nowhere.open());
    // Commit after a failed open reports an error too.
    EXPECT_TRUE(nowhere.commit());
}

TEST(AtomicBatch, ManyFilesAppearWholeAndReplaceOnlyWhereAllowed) {
    TestSupport::TempDir dir;
    dir.write("old.xmp", "old");
    // The last field allows replacement. It is true only for old.xmp, so the batch holds one
    // replacement and 300 new names, 301 files in all.
    std::vector<FileContents> files{{dir / "old.xmp", "new", true}};
    for (int i = 0; i < 300; ++i)
        files.push_back({dir / ("IMG_" + std::to_string(i) + ".xmp"), std::to_string(i), false});
    const auto written = writeAllAtomically(files);
    ASSERT_FALSE(written.error) << written.error.message();
    EXPECT_EQ(written.placed, files.size());
    EXPECT_EQ(TestSupport::fileText(dir / "old.xmp"), "new");
    EXPECT_EQ(TestSupport::fileText(dir / "IMG_299.xmp"), "299");
    EXPECT_EQ(entries(dir.path()), files.size()) << "no temporary file left";
}

TEST(AtomicBatch, AFailureLeavesEveryFileAsItWasOrThoseBeforeItInPlace) {
    TestSupport::TempDir dir;
    dir.write("taken.xmp", "someone else's");
    // A file that cannot be written: nothing of the batch appears.
    const auto unwritable = writeAllAtomically({{dir / "a.xmp", "a", false}, {dir / "missing/b.xmp", "b", false}});
    EXPECT_EQ(unwritable.error, std::errc::no_such_file_or_directory);
    // The index counts from 0, so 1 is missing/b.xmp. Although a.xmp alone could have been
    // written, nothing is placed and taken.xmp remains the only entry.
    EXPECT_EQ(unwritable.failed, 1u);
    EXPECT_EQ(unwritable.placed, 0u);
    EXPECT_EQ(entries(dir.path()), 1u);

    // A new file whose name was taken: the ones before it are in place, it and the rest are not.
    const auto taken = writeAllAtomically(
        {{dir / "a.xmp", "a", false}, {dir / "taken.xmp", "mine", false}, {dir / "c.xmp", "c", false}});
    EXPECT_EQ(taken.error, std::errc::file_exists);
    EXPECT_EQ(taken.failed, 1u);
    EXPECT_EQ(taken.placed, 1u);
    EXPECT_EQ(TestSupport::fileText(dir / "a.xmp"), "a");
    EXPECT_EQ(TestSupport::fileText(dir / "taken.xmp"), "someone else's");
    // The two entries are a.xmp and taken.xmp; c.xmp was never placed and no temporary file
    // stayed.
    EXPECT_EQ(entries(dir.path()), 2u);
}
