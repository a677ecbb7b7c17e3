/*
 * Checks the bookkeeping of the preview cache: which entries go when the costs pass the limit, how
 * replacing an entry changes the total, and whether the total holds under concurrent use. The
 * pictures are dummies told apart by width alone, while the cost is passed in by hand and has
 * nothing to do with their size.
 */
#include "SelvoKit/PreviewCache.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace SelvoKit;

namespace {

ShotPreview previewOf(int width) { return {std::make_shared<const Image>(width, 1), 1}; }

} // namespace

TEST(PreviewCache, DropsTheLeastRecentlyUsedEntriesOverItsLimit) {
    PreviewCache cache(300);
    cache.store("a", previewOf(1), 100);
    cache.store("b", previewOf(2), 100);
    cache.store("c", previewOf(3), 100);
    ASSERT_TRUE(cache.find("a")); // a is now the most recent
    cache.store("d", previewOf(4), 100);
    EXPECT_FALSE(cache.find("b"));
    EXPECT_TRUE(cache.find("a"));
    EXPECT_TRUE(cache.find("c"));
    EXPECT_EQ(cache.find("d")->image->width(), 4);
    EXPECT_EQ(cache.totalCost(), 300u);
}

TEST(PreviewCache, ReplacingAnEntryCountsOnlyItsNewCost) {
    // The old cost of 200 has to leave the total before the new 50 is added; otherwise it would
    // read 250.
    PreviewCache cache(300);
    cache.store("a", previewOf(1), 200);
    cache.store("a", previewOf(2), 50);
    EXPECT_EQ(cache.totalCost(), 50u);
    EXPECT_EQ(cache.find("a")->image->width(), 2);
}

TEST(PreviewCache, KeepsNothingThatAloneExceedsTheLimit) {
    PreviewCache cache(300);
    cache.store("a", previewOf(1), 100);
    // One above the limit of 300. The entry is refused without first evicting a, so the total
    // stays at 100.
    cache.store("huge", previewOf(2), 301);
    EXPECT_FALSE(cache.find("huge"));
    EXPECT_TRUE(cache.find("a"));
    EXPECT_EQ(cache.totalCost(), 100u);
}

TEST(PreviewCache, StaysConsistentUnderConcurrentUse) {
    PreviewCache cache(1000);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&cache, t] {
            for (int i = 0; i < 2000; ++i) {
                const std::string key = std::to_string((t * 31 + i) % 50);
                // Costs run from 11 to 99 over 50 shared keys, so threads replace and evict each
                // other's entries.
                if (i % 3) cache.store(key, previewOf(1 + i % 7), 10 + static_cast<std::size_t>(i % 90));
                else cache.find(key);
            }
        });
    }
    for (auto& thread : threads) thread.join();
    // The final total depends on how the threads interleave, so only the limit can be checked.
    EXPECT_LE(cache.totalCost(), 1000u);
}
