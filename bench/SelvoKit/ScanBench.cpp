// The folder scan over a generated tree of 10,000 files (5,000 RAW and JPEG pairs in nested folders) against
// `find` over the same tree, both warm. Target: at most 10 times the time `find` takes.

#include "SelvoKit/ShotScanner.h"

#include "support/Program.h"
#include "support/TempDir.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <vector>

namespace {

double medianSeconds(int runs, const std::function<void()>& work) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main() {
    TestSupport::TempDir tree;
    // 4 days × 5 cards × 5 folders × 50 pairs.
    int pairs = 0;
    for (int day = 1; day <= 4; ++day) {
        for (int card = 1; card <= 5; ++card) {
            for (int folder = 100; folder < 105; ++folder) {
                const auto dir = tree / ("Day " + std::to_string(day) + "/Card " + std::to_string(card) + "/DCIM/" +
                                         std::to_string(folder) + "CANON");
                std::filesystem::create_directories(dir);
                for (int i = 0; i < 50; ++i, ++pairs) {
                    const std::string name = "IMG_" + std::to_string(1000 + pairs);
                    std::ofstream(dir / (name + ".CR3")) << "r";
                    std::ofstream(dir / (name + ".JPG")) << "j";
                }
            }
        }
    }

    std::size_t shots = 0;
    std::size_t found = 0;
    const auto scan = [&] { shots = SelvoKit::ShotScanner::list(tree.path()).size(); };
    const auto find = [&] { found = TestSupport::runProgram({"find", tree.path().string()}).output.size(); };
    scan();
    find(); // warm the caches
    const double scanSeconds = medianSeconds(15, scan);
    const double findSeconds = medianSeconds(15, find);
    std::printf("scan of %d files: %zu shots, %.2f ms (median of 15, warm)\n", pairs * 2, shots, scanSeconds * 1e3);
    std::printf("find over the same tree: %.2f ms (%zu bytes listed)\n", findSeconds * 1e3, found);
    std::printf("ratio scan / find: %.2f (target at most 10)\n", scanSeconds / findSeconds);
    return scanSeconds / findSeconds <= 10 ? 0 : 1;
}
