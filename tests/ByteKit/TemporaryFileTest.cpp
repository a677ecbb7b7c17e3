/*
 * Follows a temporary file from open through write and finish to keep. It lives under a hidden
 * name in the target's own folder, and the destructor removes it unless keep was called, whether
 * or not it was finished.
 */
#include "ByteKit/TemporaryFile.h"
#include "FileHelpers.h"
#include "support/Files.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

using namespace ByteKit;
using namespace FileHelpers;

TEST(TemporaryFile, HiddenBesideTheTargetAndGoneUnlessKept) {
    TestSupport::TempDir dir;
    std::filesystem::path kept;
    {
        TemporaryFile discarded(dir / "IMG_1.CR3");
        ASSERT_FALSE(discarded.open());
        ASSERT_FALSE(discarded.write(span("half")));
        EXPECT_EQ(discarded.path().parent_path(), dir.path());
        EXPECT_TRUE(discarded.path().filename().string().starts_with(".IMG_1.CR3."));

        TemporaryFile file(dir / "IMG_2.CR3");
        ASSERT_FALSE(file.open());
        ASSERT_FALSE(file.write(span("whole")));
        ASSERT_FALSE(file.finish());
        EXPECT_EQ(file.size(), 5u);
        kept = dir / "IMG_2.CR3";
        std::filesystem::rename(file.path(), kept);
        // Called only after the rename, so that if the rename threw, the destructor would still
        // clean up.
        file.keep();
    }
    EXPECT_EQ(entries(dir.path()), 1u);
    EXPECT_EQ(TestSupport::fileText(kept), "whole");
}

TEST(TemporaryFile, FailuresLeaveNothing) {
    TestSupport::TempDir dir;
    TemporaryFile nowhere(dir / "missing/IMG_1.CR3");
    EXPECT_EQ(nowhere.open(), std::errc::no_such_file_or_directory);
    // Without an open file, both writing and finishing report errors.
    EXPECT_TRUE(nowhere.write(span("x")));
    EXPECT_TRUE(nowhere.finish());

    {
        TemporaryFile file(dir / "IMG_1.CR3");
        ASSERT_FALSE(file.open());
        ASSERT_FALSE(file.finish());
        // A second finish fails, but the file was not kept and still disappears at the end of the
        // block.
        EXPECT_TRUE(file.finish()) << "already closed";
    }
    EXPECT_EQ(entries(dir.path()), 0u);
}
