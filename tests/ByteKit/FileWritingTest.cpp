/*
 * Covers replacing a whole file and finding an unused name. writeAtomically must leave either the
 * complete new contents or the untouched target, and no temporary file in both cases. numberedName
 * only computes a path, whereas renameToFreeName moves a file on disk, counting upwards until a
 * name is free.
 */
#include "ByteKit/AtomicFile.h"
#include "ByteKit/FreeName.h"
#include "FileHelpers.h"
#include "support/Files.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

using namespace ByteKit;
using namespace FileHelpers;

TEST(AtomicFile, ReplacesTheWholeFileAndLeavesNoTemporary) {
    TestSupport::TempDir dir;
    const auto file = dir / "catalog.json";
    ASSERT_FALSE(writeAtomically(file, span("first version, longer")));
    ASSERT_FALSE(writeAtomically(file, span("second")));
    EXPECT_EQ(TestSupport::fileText(file), "second");
    EXPECT_EQ(entries(dir.path()), 1u);
}

TEST(AtomicFile, FailedRenameLeavesTargetAndNoTemporary) {
    TestSupport::TempDir dir;
    // A non-empty folder in the way makes the final rename fail, for root too.
    dir.write("catalog.json/inside", "old");
    EXPECT_TRUE(writeAtomically(dir / "catalog.json", span("new")));
    EXPECT_EQ(TestSupport::fileText(dir / "catalog.json" / "inside"), "old");
    EXPECT_EQ(entries(dir.path()), 1u);
}

TEST(AtomicFile, MissingFolderIsAnError) {
    TestSupport::TempDir dir;
    // Parent folders are not created on the way.
    EXPECT_TRUE(writeAtomically(dir / "no/such/folder/file.json", span("x")));
}

TEST(FreeName, NumbersFollowTheBaseName) {
    // This folder need not exist, since only paths are computed.
    const std::filesystem::path dir = "/shoot";
    // Number 1 means the plain name; higher numbers go before the extension.
    EXPECT_EQ(numberedName(dir / "Selvo.json", 1), dir / "Selvo.json");
    EXPECT_EQ(numberedName(dir / "Selvo.json", 3), dir / "Selvo 3.json");
    EXPECT_EQ(numberedName(dir / "README", 2), dir / "README 2");
}

TEST(FreeName, RenameNeverReplaces) {
    TestSupport::TempDir dir;
    const auto bad = dir.write("key.json", "bad");
    dir.write("key.damaged.json", "earlier");
    std::error_code error;
    const auto moved = renameToFreeName(bad, dir / "key.damaged.json", error);
    ASSERT_TRUE(moved) << error.message();
    // Only ".json" is the extension, so the number follows "key.damaged". The plain name was
    // taken, which makes 2 the first free one.
    EXPECT_EQ(*moved, dir / "key.damaged 2.json");
    EXPECT_EQ(TestSupport::fileText(*moved), "bad");
    EXPECT_EQ(TestSupport::fileText(dir / "key.damaged.json"), "earlier");
    EXPECT_FALSE(renameToFreeName(dir / "gone.json", dir / "x.json", error));
    EXPECT_TRUE(error);
}
