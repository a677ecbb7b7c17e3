/*
 * Checks the text file that writeFlagsList leaves for the Lightroom Classic plug-in, byte for byte
 * and then by having the plug-in's own Lua parser read it. Ratings are looked up by shot id, and
 * each file of a rated shot becomes one line of flag, stars, label and path separated by tabs. The
 * paths are relative to the folder the list is written into, which is the card or, given the
 * placements of an earlier copy, the backup. Unwritable paths and a read-only card cover the
 * failing side.
 */
#include "SelvoKit/HandoffFlags.h"

#include "support/Files.h"
#include "support/Program.h"
#include "support/ScratchVolume.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace Handoff = SelvoKit::Handoff;
using SelvoKit::Rating;
using SelvoKit::Shot;

namespace {

// Compared exactly, so a change to this line in the writer has to be made here too.
const std::string header = "# Lumivex Selvo picks and rejects, for the Lightroom Classic plug-in. Safe to delete.\n";

} // namespace

TEST(HandoffFlags, OneLinePerFileOfEveryRatedShot) {
    TestSupport::TempDir dir;
    const auto root = dir / "card";
    const std::vector<Shot> shots{
        Shot("Day 1/IMG_1", {root / "Day 1/IMG_1.CR3", root / "Day 1/IMG_1.JPG"}),
        Shot("IMG_2", {root / "IMG_2.JPG"}),
        Shot("IMG_3", {root / "IMG_3.NEF"}),
        Shot("IMG_4", {root / "IMG_4.heic"}),
        Shot("outside", {dir / "elsewhere/DSC_9.NEF"}),
    };
    // IMG_3 has no entry and so gets no line. IMG_4 has neither flag nor stars, but its label
    // alone is enough to be listed.
    const SelvoKit::RatingsMap ratings{
        {"Day 1/IMG_1", {3, Rating::Flag::pick, Rating::Label::red}},
        {"IMG_2", {0, Rating::Flag::reject, Rating::Label::none}},
        {"IMG_4", {0, Rating::Flag::none, Rating::Label::purple}},
        {"outside", {5, Rating::Flag::none, Rating::Label::none}},
    };
    std::filesystem::create_directories(root);
    const auto result = Handoff::writeFlagsList(shots, ratings, root);
    // The first number counts shots, not lines: four rated shots give five lines, because IMG_1
    // has two files. The second counts files left out.
    EXPECT_EQ(result, (Handoff::FlagsListResult{4, 0}));
    // A pick is 1, a reject -1 and no flag 0, and a missing label leaves its field empty, so two
    // tabs stand together. The file outside the root appears under its bare name, the same place
    // copy would give it.
    EXPECT_EQ(TestSupport::fileText(root / ".lumivex-selvo-flags.txt"), header +
                                                                           "1\t3\tRed\tDay 1/IMG_1.CR3\n"
                                                                           "1\t3\tRed\tDay 1/IMG_1.JPG\n"
                                                                           "-1\t0\t\tIMG_2.JPG\n"
                                                                           "0\t0\tPurple\tIMG_4.heic\n"
                                                                           "0\t5\t\tDSC_9.NEF\n");

    // An empty list still writes the file. Otherwise the marks of the earlier run would stay and
    // be read as current.
    EXPECT_EQ(Handoff::writeFlagsList({}, {}, root), Handoff::FlagsListResult{});
    EXPECT_EQ(TestSupport::fileText(root / ".lumivex-selvo-flags.txt"), header);
}

TEST(HandoffFlags, PathsThatWouldBreakTheFileAreLeftOutAndCounted) {
    TestSupport::TempDir dir;
    const auto root = dir.path();
    const std::vector<Shot> shots{Shot("a\tb", {root / "a\tb.CR3", root / "a\tb.JPG"}),
                                  Shot("c\nd", {root / "c\nd.CR3"}), Shot("e", {root / "e.CR3"})};
    const Rating rejected{0, Rating::Flag::reject, Rating::Label::none};
    const auto result = Handoff::writeFlagsList(shots, {{"a\tb", rejected}, {"c\nd", rejected}, {"e", rejected}}, root);
    // Three files are left out, two with a tab and one with a line break in the path, while only
    // shot e is written. A tab would add a field and a line break would split the entry in two.
    EXPECT_EQ(result, (Handoff::FlagsListResult{1, 3}));
    EXPECT_EQ(TestSupport::fileText(root / ".lumivex-selvo-flags.txt"), header + "-1\t0\t\te.CR3\n");
}

TEST(HandoffFlags, IntoAnotherFolderWithThePathsOfTheCopies) {
    TestSupport::TempDir dir;
    const auto root = dir / "card";
    const auto destination = dir / "backup";
    std::filesystem::create_directories(destination);
    const Shot shot("Day 1/IMG_1", {root / "Day 1/IMG_1.CR3", root / "Day 1/IMG_1.JPG"});
    // The copies carry a 2, as when their names were taken in the backup. The list must use these
    // placed names, since the original ones would point at other files there.
    const Handoff::Placements placed{{shot.files[0], destination / "Day 1/IMG_1 2.CR3"},
                                     {shot.files[1], destination / "Day 1/IMG_1 2.JPG"}};
    Handoff::writeFlagsList({shot}, {{shot.id, {0, Rating::Flag::pick, Rating::Label::none}}}, root, destination,
                            placed);
    EXPECT_EQ(TestSupport::fileText(destination / ".lumivex-selvo-flags.txt"),
              header + "1\t0\t\tDay 1/IMG_1 2.CR3\n1\t0\t\tDay 1/IMG_1 2.JPG\n");
    // With a destination given, the card itself gets no list.
    EXPECT_FALSE(std::filesystem::exists(root / ".lumivex-selvo-flags.txt"));
}

TEST(HandoffFlags, FailedWriteKeepsTheEarlierFile) {
    // Mounted read-only, so the write fails even for root, whom ordinary permission bits wouldn't
    // stop.
    TestSupport::ScratchVolume card(1 << 20, TestSupport::ScratchVolume::Access::readOnly);
    if (!card.mounted()) GTEST_SKIP() << "mounting a tmpfs needs root";
    try {
        Handoff::writeFlagsList({}, {}, card.path());
        ADD_FAILURE() << "no error";
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code(), std::errc::read_only_file_system);
        EXPECT_EQ(std::string(error.what()),
                  "Couldn't write " + (card.path() / ".lumivex-selvo-flags.txt").string() + ": Read-only file system");
    }
}

TEST(HandoffFlags, ThePluginReadsWhatIsWritten) {
    if (!TestSupport::hasProgram("lua5.1")) GTEST_SKIP() << "lua5.1 is not installed";
    TestSupport::TempDir dir;
    const auto root = dir.path();
    // The accented folder and the spaces check that paths reach Lua as unchanged bytes; the shot
    // with a tab must be missing from what the parser returns.
    const std::vector<Shot> shots{Shot("Día 1/IMG 1", {root / "Día 1/IMG 1.CR3"}), Shot("a\tb", {root / "a\tb.CR3"}),
                                  Shot("IMG_2", {root / "IMG_2.JPG"})};
    Handoff::writeFlagsList(shots,
                            {{"Día 1/IMG 1", {2, Rating::Flag::pick, Rating::Label::green}},
                             {"a\tb", {0, Rating::Flag::pick, Rating::Label::none}},
                             {"IMG_2", {0, Rating::Flag::reject, Rating::Label::none}}},
                            root);
    // SELVO_PLUGIN_DIR has to be a string literal from the build, as it is joined to its
    // neighbours at compile time. The script puts that folder first in Lua's search path, so
    // require finds the plug-in's own module.
    const std::string script = "package.path = '" SELVO_PLUGIN_DIR "/?.lua;' .. package.path\n"
                               "local marks = require('SelvoFlags').parse(io.read('*a'))\n"
                               "local lines = {}\n"
                               "for path, mark in pairs(marks) do\n"
                               "  local fields = {path, mark.flag, mark.stars, mark.label}\n"
                               "  table.insert(lines, table.concat(fields, '|'))\n"
                               "end\n"
                               "table.sort(lines)\n"
                               "print(table.concat(lines, '\\n'))\n";
    const auto scriptFile = dir.write("read.lua", script);
    const auto read = TestSupport::runProgram(
        {"sh", "-c", "lua5.1 \"$0\" < \"$1\"", scriptFile.string(), (root / ".lumivex-selvo-flags.txt").string()});
    ASSERT_EQ(read.exitCode, 0) << read.errors;
    EXPECT_EQ(read.output, "Día 1/IMG 1.CR3|1|2|Green\nIMG_2.JPG|-1|0|\n");
}
