// Whether a rating change waits for a catalog save: while another thread saves the catalog whenever it holds
// anything unsaved (so a save is nearly always encoding or writing), the main thread changes one rating at a
// time, at key-press pace, and times each change with the unsaved check the model makes after it. Peer: the same
// changes with no save under way. Catalogs of 5,000 to 50,000 ratings.
// Target: a change's 99th percentile under 0.1 ms and its maximum shorter than a save, so it never waits for one.
// The store folder may be given as the first argument.

#include "SelvoKit/Catalog.h"

#include "support/TempDir.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double milliseconds(Clock::duration duration) { return std::chrono::duration<double, std::milli>(duration).count(); }

std::string id(int i) { return "DCIM/" + std::to_string(100 + i / 500) + "CANON/IMG_" + std::to_string(10000 + i); }

struct Figures {
    double p99 = 0, max = 0;
    double medianSave = 0;
    std::size_t saves = 0;
};

Figures changes(const std::filesystem::path& store, int rated, bool saving) {
    SelvoKit::Catalog catalog(store / (std::to_string(rated) + (saving ? "-saving" : "-still")), store);
    SelvoKit::RatingsMap ratings;
    for (int i = 0; i < rated; ++i)
        ratings.emplace(id(i), SelvoKit::Rating{i % 5 + 1, SelvoKit::Rating::Flag::none, SelvoKit::Rating::Label::red});
    catalog.adopt(ratings);

    std::atomic<bool> done{false};
    std::vector<double> saves;
    std::thread saver([&] {
        while (saving && !done) {
            if (!catalog.hasUnsavedChanges()) {
                std::this_thread::yield();
                continue;
            }
            const auto start = Clock::now();
            if (catalog.save()) std::fprintf(stderr, "a save failed\n");
            saves.push_back(milliseconds(Clock::now() - start));
        }
    });

    constexpr int count = 2000;
    std::vector<double> times;
    for (int i = 0; i < count; ++i) {
        const SelvoKit::Rating rating{i % 6, SelvoKit::Rating::Flag::pick, SelvoKit::Rating::Label::none};
        const std::string changed = id(i * 7 % rated);
        const auto start = Clock::now();
        catalog.put(rating, changed);
        const bool unsaved = catalog.hasUnsavedChanges();
        times.push_back(milliseconds(Clock::now() - start));
        if (!unsaved) std::fprintf(stderr, "a change was not noted\n");
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    done = true;
    saver.join();

    std::sort(times.begin(), times.end());
    std::sort(saves.begin(), saves.end());
    return {times[times.size() * 99 / 100], times.back(), saves.empty() ? 0 : saves[saves.size() / 2], saves.size()};
}

} // namespace

int main(int argc, char** argv) {
    TestSupport::TempDir temporary;
    const std::filesystem::path store = argc > 1 ? std::filesystem::path(argv[1]) : temporary / "Catalogs";
    std::printf("rating changes while the catalog saves, and with no save under way:\n");
    bool met = true;
    for (const int rated : {5000, 20000, 50000}) {
        const auto saving = changes(store, rated, true);
        const auto still = changes(store, rated, false);
        std::printf("%6d ratings: %zu saves, median %.2f ms; a change during saves: 99th percentile %.4f ms, max "
                    "%.3f ms; with none: 99th percentile %.4f ms, max %.3f ms\n",
                    rated, saving.saves, saving.medianSave, saving.p99, saving.max, still.p99, still.max);
        met = met && saving.p99 < 0.1 && saving.max < saving.medianSave;
    }
    std::printf("target (99th percentile under 0.1 ms, maximum under a save's median): %s\n", met ? "met" : "not met");
    return met ? 0 : 1;
}
