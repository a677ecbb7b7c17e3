/*
 * Checks the order in which file names are listed: digits by value, letters by the locale's rules,
 * and bytes as the last resort. It also covers how the locale is chosen from the environment and
 * how sort keys are built.
 */
#include "SelvoKit/FileBrowserOrder.h"

#include <gtest/gtest.h>

#include <cstdlib>

using SelvoKit::FileBrowserOrder;

TEST(FileBrowserOrder, ComparesAsAFileBrowserLists) {
    const FileBrowserOrder root("");
    struct Case {
        const char* before;
        const char* after;
    };
    const Case cases[] = {
        {"IMG_2", "IMG_10"},
        {"img_3", "IMG_4"},          // case does not count
        {"IMG_9", "img_10"},
        {"a", "B"},
        {"DSC 1/x", "DSC 02/x"},    // each run of digits by its value
        {"ABC", "ＡＢＣ"},           // full width ties with half width, then bytes decide
        {"IMG_1", "img_1"},          // a tie in everything but case: bytes decide
        {"cote", "côte"},            // accents count
        {"ä", "z"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.before) + " < " + c.after);
        // Testing both directions also catches a tie, which would make each call false.
        EXPECT_TRUE(root(c.before, c.after));
        EXPECT_FALSE(root(c.after, c.before));
    }
    EXPECT_FALSE(root("same", "same"));
}

TEST(FileBrowserOrder, FollowsTheLocalesCollation) {
    // The same two letters sort in opposite orders in Swedish and German, so the locale must
    // really take effect. An unknown locale still compares digits by value.
    EXPECT_TRUE(FileBrowserOrder("sv_SE")("z", "ä"));
    EXPECT_TRUE(FileBrowserOrder("de_DE")("ä", "z"));
    EXPECT_TRUE(FileBrowserOrder("no_such_LOCALE")("IMG_2", "IMG_10"));
}

TEST(FileBrowserOrder, TakesTheLocaleFromTheEnvironment) {
    struct Case {
        const char* all;
        const char* collate;
        const char* lang;
        const char* locale;
    };
    // The first variable that is set and not empty decides, even when it is "C", which gives an
    // empty locale. Encoding and modifier are cut off: "de_DE.UTF-8@euro" gives "de_DE".
    const Case cases[] = {
        {"sv_SE.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8", "sv_SE"},
        {"", "de_DE.UTF-8@euro", "fr_FR.UTF-8", "de_DE"},
        {nullptr, nullptr, "fr_FR", "fr_FR"},
        {"C", "de_DE.UTF-8", "", ""},
        {nullptr, "POSIX", nullptr, ""},
        {nullptr, nullptr, nullptr, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        const std::pair<const char*, const char*> variables[] = {{"LC_ALL", c.all}, {"LC_COLLATE", c.collate}, {"LANG", c.lang}};
        for (const auto& [name, value] : variables) {
            // Null means unset, which also clears what the previous case left behind.
            if (value) ::setenv(name, value, 1); else ::unsetenv(name);
        }
        EXPECT_EQ(FileBrowserOrder::localeFromEnvironment(), c.locale);
    }
}

TEST(FileBrowserOrder, KeysTextsOfAnyLength) {
    const FileBrowserOrder root("");
    // The names differ only after 301 equal characters, so a key cut short would make them tie.
    const std::string deep = std::string(300, 'a') + "/";
    EXPECT_TRUE(root(deep + "IMG_2", deep + "IMG_10"));
    EXPECT_FALSE(root(deep + "IMG_10", deep + "IMG_2"));

    std::string keys = "kept";
    root.appendSortKey("IMG_2", keys);
    root.appendSortKey(deep, keys);
    // Appending must keep what the string already holds and add exactly the bytes `sortKey` gives.
    EXPECT_EQ(keys, "kept" + root.sortKey("IMG_2") + root.sortKey(deep));
}
