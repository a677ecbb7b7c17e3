/*
 * Checks that files belonging together are renamed as a group under one shared number, or not at
 * all. renameGroup tries a single given number, while renameGroupToFreeNames looks for a number
 * free for every member. Neither may replace an existing file, even when several threads compete
 * for the same names.
 */
#include "ByteKit/FreeName.h"
#include "FileHelpers.h"
#include "support/Files.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>

using namespace ByteKit;
using namespace FileHelpers;

TEST(FreeNameGroup, OneNumberForTheWholeGroup) {
    TestSupport::TempDir dir;
    const auto raw = dir.write("in/IMG_0042.CR3", "raw");
    const auto jpeg = dir.write("in/IMG_0042.JPG", "jpeg");
    const auto sidecar = dir.write("in/IMG_0042.xmp", "xmp");
    dir.write("out/IMG_0042.JPG", "an earlier jpeg"); // only the twin's name is taken
    // Number 1 fails on the JPG and number 2 on the xmp, so the whole group gets 3, although
    // "IMG_0042.CR3" itself was free.
    dir.write("out/IMG_0042 2.xmp", "an earlier sidecar");
    const NameGroup group{{raw, dir / "out/IMG_0042.CR3"}, {jpeg, dir / "out/IMG_0042.JPG"},
                          {sidecar, dir / "out/IMG_0042.xmp"}};
    const auto renamed = renameGroupToFreeNames(group);
    ASSERT_FALSE(renamed.error) << renamed.error.message();
    EXPECT_EQ(renamed.names, (std::vector<std::filesystem::path>{dir / "out/IMG_0042 3.CR3", dir / "out/IMG_0042 3.JPG",
                                                                  dir / "out/IMG_0042 3.xmp"}));
    EXPECT_EQ(TestSupport::fileText(dir / "out/IMG_0042 3.JPG"), "jpeg");
    EXPECT_EQ(TestSupport::fileText(dir / "out/IMG_0042.JPG"), "an earlier jpeg");
    // All three sources have moved, none was copied.
    EXPECT_EQ(entries(dir / "in"), 0u);
}

TEST(FreeNameGroup, ATakenNameSendsTheGroupBack) {
    TestSupport::TempDir dir;
    const auto first = dir.write("a.CR3", "a");
    const auto second = dir.write("a.JPG", "b");
    // At number 2 the name "x 2.CR3" is free but "x 2.JPG" is not, so the clash comes at the
    // second member, index 1.
    dir.write("out/x 2.JPG", "taken");
    std::filesystem::create_directories(dir / "out");
    const auto renamed = renameGroup({{first, dir / "out/x.CR3"}, {second, dir / "out/x.JPG"}}, 2);
    EXPECT_EQ(renamed.error, std::errc::file_exists);
    EXPECT_EQ(renamed.failed, 1u);
    // On failure the names are the original paths again, and the first file is back at its own.
    // Only the taken file remains in out.
    EXPECT_EQ(renamed.names, (std::vector<std::filesystem::path>{first, second}));
    EXPECT_EQ(TestSupport::fileText(first), "a");
    EXPECT_EQ(entries(dir / "out"), 1u);

    const auto missing = renameGroup({{dir / "gone.CR3", dir / "out/y.CR3"}}, 1);
    EXPECT_EQ(missing.error, std::errc::no_such_file_or_directory);
    EXPECT_EQ(missing.failed, 0u);
}

TEST(FreeNameGroup, RenamingNeverReplacesAFolderOrLink) {
    TestSupport::TempDir dir;
    const auto file = dir.write("a.txt", "a");
    std::filesystem::create_directory(dir / "folder");
    // The link points to nothing. A check that follows links would call the name unused, yet
    // renaming onto it would destroy the link.
    std::filesystem::create_symlink(dir / "nowhere", dir / "link");
    EXPECT_EQ(renameWithoutReplacing(file, dir / "folder"), std::errc::file_exists);
    EXPECT_EQ(renameWithoutReplacing(file, dir / "link"), std::errc::file_exists);
    EXPECT_FALSE(renameWithoutReplacing(file, dir / "b.txt"));
    EXPECT_EQ(TestSupport::fileText(dir / "b.txt"), "a");
}

TEST(FreeNameGroup, WritersRacingForOneNameGetANumberEach) {
    constexpr int writers = 8;
    constexpr int rounds = 20;
    TestSupport::TempDir dir;
    std::filesystem::create_directories(dir / "out");
    // One list for each thread, all made before the threads start, so they can append without a
    // lock.
    std::vector<std::vector<std::filesystem::path>> claimed(writers);
    std::vector<std::thread> threads;
    for (int w = 0; w < writers; ++w) {
        threads.emplace_back([&, w] {
            for (int round = 0; round < rounds; ++round) {
                // The tag, such as "3-12", is unique to a writer and round. As both files contain
                // it, the pair can be recognized after renaming.
                const auto tag = std::to_string(w) + "-" + std::to_string(round);
                const auto raw = dir.write("in/" + tag + ".CR3", tag);
                const auto jpeg = dir.write("in/" + tag + ".JPG", tag);
                const auto renamed =
                    renameGroupToFreeNames({{raw, dir / "out/IMG.CR3"}, {jpeg, dir / "out/IMG.JPG"}});
                // Stopping early leaves this writer's list short, which the size check after the
                // joins reports on the main thread.
                if (renamed.error) return;
                claimed[w].insert(claimed[w].end(), renamed.names.begin(), renamed.names.end());
            }
        });
    }
    for (auto& thread : threads) thread.join();

    std::set<std::string> stems;
    for (int w = 0; w < writers; ++w) {
        // Two names for each of 20 rounds make 40.
        ASSERT_EQ(claimed[w].size(), 2u * rounds) << "writer " << w << " failed";
        // Names come back in the order of the group, so each even index is a raw file and the next
        // one its jpeg.
        for (std::size_t i = 0; i < claimed[w].size(); i += 2) {
            EXPECT_EQ(claimed[w][i].stem(), claimed[w][i + 1].stem()) << "one stem for both files";
            EXPECT_EQ(TestSupport::fileText(claimed[w][i]), TestSupport::fileText(claimed[w][i + 1]));
            stems.insert(claimed[w][i].stem().string());
        }
    }
    // A set drops duplicates, so 160 stems mean 8 * 20 distinct numbers. The 320 files in out then
    // show that none was overwritten.
    EXPECT_EQ(stems.size(), static_cast<std::size_t>(writers * rounds)) << "no name taken twice";
    EXPECT_EQ(entries(dir / "out"), 2u * writers * rounds) << "nothing replaced";
}
