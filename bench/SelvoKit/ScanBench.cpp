// The folder scan against `find` over the same generated trees (RAW and JPEG pairs, 100 files to a camera folder,
// 25 camera folders to a day), both warm, at 1,000, 10,000 and 100,000 files. Target: at most 3 times the time
// `find` takes at 100,000 files.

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

double seconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Day N/Card C/DCIM/1xxCANON folders of 50 pairs each.
void writeTree(const std::filesystem::path& root, int files) {
    const int folders = files / 100;
    int pair = 0;
    for (int folder = 0; folder < folders; ++folder) {
        const auto dir = root / ("Day " + std::to_string(folder / 25 + 1) + "/Card " + std::to_string(folder / 5 % 5 + 1) +
                                 "/DCIM/" + std::to_string(100 + folder % 5) + "CANON");
        std::filesystem::create_directories(dir);
        for (int i = 0; i < 50; ++i, ++pair) {
            const std::string name = "IMG_" + std::to_string(10000 + pair);
            std::ofstream(dir / (name + ".CR3")) << "r";
            std::ofstream(dir / (name + ".JPG")) << "j";
        }
    }
}

// The ratio of the scan's time to find's.
double compare(int files) {
    TestSupport::TempDir tree;
    writeTree(tree.path(), files);
    std::size_t shots = 0;
    std::size_t found = 0;
    const auto scan = [&] { shots = SelvoKit::ShotScanner::list(tree.path()).size(); };
    const auto find = [&] { found = TestSupport::runProgram({"find", tree.path().string()}).output.size(); };
    scan();
    find(); // warm the caches
    // Runs alternate, so that both see the same load of the machine.
    std::vector<double> scanTimes, findTimes;
    for (int run = 0; run < (files >= 100000 ? 9 : 15); ++run) {
        scanTimes.push_back(seconds(scan));
        findTimes.push_back(seconds(find));
    }
    const double scanSeconds = median(scanTimes);
    const double findSeconds = median(findTimes);
    std::printf("%6d files: scan %zu shots in %.2f ms, find %.2f ms (%zu bytes listed), ratio %.2f\n", files, shots,
                scanSeconds * 1e3, findSeconds * 1e3, found, scanSeconds / findSeconds);
    return scanSeconds / findSeconds;
}

} // namespace

int main() {
    std::printf("scan against find, median of warm runs:\n");
    compare(1000);
    compare(10000);
    const double ratio = compare(100000);
    std::printf("ratio at 100,000 files: %.2f (target at most 3)\n", ratio);
    return ratio <= 3 ? 0 : 1;
}
