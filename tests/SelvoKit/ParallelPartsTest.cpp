/*
 * Checks that ParallelParts splits items into one to four parts and hands each index to exactly
 * one of them, even with no items or a grain of 0.
 */
#include "SelvoKit/ParallelParts.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

using SelvoKit::ParallelParts;

TEST(ParallelParts, CoverEveryItemOnce) {
    struct Case {
        std::size_t count;
        std::size_t grain;
    };
    for (const Case c : {Case{0, 100}, Case{1, 100}, Case{99, 100}, Case{250, 100}, Case{10000, 100}, Case{7, 0}}) {
        SCOPED_TRACE(std::to_string(c.count) + " items by " + std::to_string(c.grain));
        const ParallelParts parts(c.count, c.grain);
        EXPECT_GE(parts.size(), 1U);
        EXPECT_LE(parts.size(), 4U);
        if (c.count < 2 * c.grain) {
            EXPECT_EQ(parts.size(), 1U); // too few to share
        }
        // Atomic, so that the counts stay right when parts run on different threads.
        std::vector<std::atomic<int>> seen(c.count);
        std::vector<std::atomic<int>> ran(parts.size());
        parts.run([&](std::size_t part, std::size_t begin, std::size_t end) {
            ++ran[part];
            for (std::size_t i = begin; i < end; ++i) ++seen[i];
        });
        // Read straight after run(), which therefore has to finish all parts before it returns.
        for (const auto& times : ran) EXPECT_EQ(times, 1);
        for (const auto& times : seen) EXPECT_EQ(times, 1);
    }
}
