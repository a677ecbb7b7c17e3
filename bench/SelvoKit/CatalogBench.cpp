// Catalog.set with 5,000 ratings in the catalog: every call rewrites the whole file atomically.
// Target: 99th percentile under 16 ms. The store folder may be given as the first argument.

#include "SelvoKit/Catalog.h"

#include "support/TempDir.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

// Exits with 0 when the target is met, 1 when it is missed and 2 when a save fails, so a script
// can tell a slow run from a broken one.
int main(int argc, char** argv) {
    TestSupport::TempDir temporary;
    const std::filesystem::path store = argc > 1 ? std::filesystem::path(argv[1]) : temporary / "Catalogs";
    SelvoKit::Catalog catalog(temporary / "Shoot", store);
    SelvoKit::RatingsMap ratings;
    for (int i = 0; i < 5000; ++i) {
        ratings.emplace("Day 1/DCIM/100CANON/IMG_" + std::to_string(i),
                        SelvoKit::Rating{i % 5 + 1, SelvoKit::Rating::Flag::pick, SelvoKit::Rating::Label::green});
    }
    // Hands the catalog all the ratings at once, before any timing, so that the loop below
    // measures single changes to a full catalog.
    catalog.adopt(ratings);

    constexpr int calls = 500;
    std::vector<double> times;
    for (int i = 0; i < calls; ++i) {
        const SelvoKit::Rating rating{i % 6, SelvoKit::Rating::Flag::none, SelvoKit::Rating::Label::none};
        const auto start = std::chrono::steady_clock::now();
        // Since 499 * 7 = 3493 stays below 5000, the 500 calls touch 500 different photos, seven
        // apart. Each was seeded with a pick flag and a green label and now gets neither, so no
        // call repeats the value already held.
        const auto error = catalog.set(rating, "Day 1/DCIM/100CANON/IMG_" + std::to_string(i * 7 % 5000));
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        if (error) {
            std::fprintf(stderr, "save failed: %s\n", error.message().c_str());
            return 2;
        }
    }
    std::sort(times.begin(), times.end());
    // With 500 sorted times the index is 500 * 99 / 100 = 495, which leaves four slower calls
    // above it.
    const double p99 = times[times.size() * 99 / 100];
    std::printf("Catalog.set with %zu ratings, %d calls in %s: median %.2f ms, 99th percentile %.2f ms, max %.2f ms "
                "(target: 99th percentile under 16 ms)\n",
                catalog.ratings().size(), calls, store.c_str(), times[times.size() / 2], p99, times.back());
    return p99 < 16 ? 0 : 1;
}
