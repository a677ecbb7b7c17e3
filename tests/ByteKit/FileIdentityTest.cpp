/*
 * Checks that an identity belongs to the file on disk rather than to its path or contents: hard
 * links, symbolic links and "." detours all match the open source.
 */
#include "ByteKit/FileIdentity.h"
#include "ByteKit/FileSource.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace ByteKit;

TEST(FileIdentity, NamesOfOneFileShareItsIdentity) {
    TestSupport::TempDir dir;
    const auto clip = dir.write("clip.mp4", "movie");
    const auto other = dir.write("other.mp4", "movie");
    std::filesystem::create_hard_link(clip, dir / "link.mp4");
    std::filesystem::create_symlink(clip, dir / "alias.mp4");

    const FileSource source(clip.string());
    EXPECT_EQ(fileIdentity(clip), source.identity());
    EXPECT_EQ(fileIdentity(dir / "link.mp4"), source.identity());
    EXPECT_EQ(fileIdentity(dir / "alias.mp4"), source.identity());
    EXPECT_EQ(fileIdentity(dir / "." / "clip.mp4"), source.identity());
    // Equal contents do not make two files the same.
    EXPECT_NE(fileIdentity(other), source.identity());
    // A missing file gives no identity instead of throwing.
    EXPECT_EQ(fileIdentity(dir / "missing.mp4"), std::nullopt);
}
