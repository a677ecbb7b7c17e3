/*
 * Checks how ClipJoin finds the files of one recording that a camera has split. Name parsing comes
 * first: goProChapter and djiNumber turn a file name into a recording key with a chapter, or into
 * a number, and give nothing for names that don't fit. splitRecordings then takes names with sizes
 * and returns groups of positions in its input list, in recording order. Files that stand alone
 * appear in no group.
 */
#include "MediaKit/ClipJoin.h"

#include <gtest/gtest.h>

using namespace MediaKit;
using Groups = std::vector<std::vector<std::size_t>>;

namespace {

// Keeps the order of the list, which matters because the expected groups name files by position.
std::vector<ClipJoin::FileName> files(std::initializer_list<std::pair<const char*, std::uint64_t>> list) {
    std::vector<ClipJoin::FileName> result;
    for (const auto& [name, size] : list) result.push_back({name, size});
    return result;
}

} // namespace

TEST(SplitRecordings, GoProChapterNames) {
    // The key drops leading zeros and ignores case, so GOPR0042 (chapter 0) and GP010042 (chapter
    // 1) share the key GP42. The last rows break one part of the pattern each, such as the
    // extension, the digit count or a letter O in place of a zero.
    const std::pair<const char*, std::optional<ClipJoin::GoProChapter>> names[] = {
        {"GOPR0042.MP4", ClipJoin::GoProChapter{"GP42", 0}}, {"GP010042.MP4", ClipJoin::GoProChapter{"GP42", 1}},
        {"gx020042.mp4", ClipJoin::GoProChapter{"GX42", 2}}, {"GH011234.MP4", ClipJoin::GoProChapter{"GH1234", 1}},
        {"GX010042.MOV", std::nullopt},                      {"GOPRO042.MP4", std::nullopt},
        {"GA010042.MP4", std::nullopt},                      {"GX01004.MP4", std::nullopt},
        {"GX0100042.MP4", std::nullopt},                     {"GX01+042.MP4", std::nullopt},
        {"GX010042.MP4.MP4", std::nullopt},                  {"", std::nullopt},
    };
    for (const auto& [name, chapter] : names) EXPECT_EQ(ClipJoin::goProChapter(name), chapter) << name;
}

TEST(SplitRecordings, DJINames) {
    // A 14-digit time before the number is accepted, but 13 digits are not.
    const std::pair<const char*, std::optional<int>> names[] = {
        {"DJI_0001.MP4", 1},       {"dji_0123.mov", 123},     {"DJI_20240315142301_0012_D.MP4", 12},
        {"DJI__0007.MP4", 7},      {"DJI_0001_D.MP4", std::nullopt}, {"DJI_001.MP4", std::nullopt},
        {"DJI_00a1.MP4", std::nullopt}, {"DJI_0001.JPG", std::nullopt}, {"DJI.MP4", std::nullopt},
        {"DJI_2024031514230_0012.MP4", std::nullopt},
    };
    for (const auto& [name, number] : names) EXPECT_EQ(ClipJoin::djiNumber(name), number) << name;
}

TEST(SplitRecordings, GroupsInRecordingOrder) {
    // The limit is inclusive: a file of 3,700,000,000 bytes is continued by the next number, while
    // one byte less ends the recording.
    constexpr std::uint64_t full = 3'700'000'000;
    const struct {
        const char* name;
        std::vector<ClipJoin::FileName> files;
        // Positions in playing order: {2, 0, 1} starts with the third file given. Groups
        // themselves are sorted by their smallest position.
        Groups groups;
    } cases[] = {
        {"chapters in any order", files({{"GP010042.MP4", 1}, {"GP020042.MP4", 1}, {"GOPR0042.MP4", 1}}), {{2, 0, 1}}},
        {"a missing chapter", files({{"GX010042.MP4", 1}, {"GX030042.MP4", 1}}), {}},
        {"a single chapter", files({{"GH011234.MP4", 1}}), {}},
        {"two recordings", files({{"GX010042.MP4", 1}, {"GX020042.MP4", 1}, {"GX010043.MP4", 1}}), {{0, 1}}},
        {"a repeated chapter", files({{"GX010042.MP4", 1}, {"GX010042.MP4", 1}, {"GX020042.MP4", 1}}), {}},
        {"chapters without the first", files({{"GX030042.MP4", 1}, {"GX020042.MP4", 1}}), {{1, 0}}},
        {"DJI split at full size", files({{"DJI_0001.MP4", full}, {"DJI_0002.MP4", 1000}}), {{0, 1}}},
        {"DJI just below", files({{"DJI_0001.MP4", full - 1}, {"DJI_0002.MP4", 1000}}), {}},
        {"DJI three parts", files({{"DJI_0009.MP4", 5}, {"DJI_0008.MP4", full}, {"DJI_0007.MP4", full}}), {{2, 1, 0}}},
        {"DJI two of three", files({{"DJI_0007.MP4", full}, {"DJI_0008.MP4", 5}, {"DJI_0009.MP4", 5}}), {{0, 1}}},
        {"DJI gap", files({{"DJI_0005.MP4", full}, {"DJI_0007.MP4", full}}), {}},
        {"ordered by first index", files({{"DJI_0001.MP4", full}, {"GX010042.MP4", 1}, {"DJI_0002.MP4", 1},
                                         {"GX020042.MP4", 1}}),
         {{0, 2}, {1, 3}}},
        {"nothing recognised", files({{"IMG_0001.JPG", 1}, {"clip.mp4", 1}}), {}},
        {"empty", {}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(ClipJoin::splitRecordings(c.files), c.groups) << c.name;
}
