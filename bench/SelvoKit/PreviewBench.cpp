// Previews of 400 and 1,024 pixels from 24-megapixel JPEGs, against vipsthumbnail over the same files in one
// batch, measured in the same run. Target: time per picture at most vipsthumbnail's (ratio at most 1.0).

#include "PhotoLikeJPEG.h"
#include "SelvoKit/PreviewLoader.h"
#include "support/Program.h"
#include "support/TempDir.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int pictures = 8;
// Each figure is the fastest of these rounds, since other work on the machine can only add time to
// a round.
constexpr int rounds = 3;

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Goes through the files one after another on the calling thread and returns seconds per picture.
// A missing preview ends the run with an exception, because skipping it would make the average
// look faster.
double oursPerPicture(const std::vector<std::filesystem::path>& files, int maxPixels) {
    double best = 1e9;
    for (int round = 0; round < rounds; ++round) {
        const auto start = Clock::now();
        for (const auto& file : files) {
            if (!SelvoKit::PreviewLoader::thumbnail(file, maxPixels)) throw std::runtime_error("no preview");
        }
        best = std::min(best, secondsSince(start) / static_cast<double>(files.size()));
    }
    return best;
}

// Passes all the files to one process, so its start-up is shared between them. The time also
// covers writing the thumbnails, whereas our side keeps its previews in memory.
double vipsPerPicture(const std::vector<std::filesystem::path>& files, int maxPixels, const TestSupport::TempDir& dir) {
    // vipsthumbnail replaces %s with the input's base name, so photo-0.jpg yields photo-0-vips.jpg
    // in the temporary folder. Later rounds overwrite the same outputs.
    std::vector<std::string> arguments{"vipsthumbnail", "--size", std::to_string(maxPixels),
                                       "-o", (dir.path() / "%s-vips.jpg").string()};
    for (const auto& file : files) arguments.push_back(file.string());
    double best = 1e9;
    for (int round = 0; round < rounds; ++round) {
        const auto start = Clock::now();
        if (TestSupport::runProgram(arguments).exitCode != 0) throw std::runtime_error("vipsthumbnail failed");
        best = std::min(best, secondsSince(start) / static_cast<double>(files.size()));
    }
    return best;
}

} // namespace

int main() {
    // Checked first, so that a machine without the tool stops before the slow work of generating
    // eight large pictures.
    if (!TestSupport::hasProgram("vipsthumbnail")) {
        std::fprintf(stderr, "vipsthumbnail (libvips-tools) is not installed\n");
        return 1;
    }
    TestSupport::TempDir dir;
    std::vector<std::filesystem::path> files;
    for (int i = 0; i < pictures; ++i) {
        files.push_back(dir / ("photo-" + std::to_string(i) + ".jpg"));
        // The index serves as the seed, so each of the eight pictures has different content.
        writePhotoLikeJPEG(files.back(), cameraWidth, cameraHeight, static_cast<unsigned>(i));
    }
    // The result is dropped on purpose: this pass pays for first-time costs that would otherwise
    // count against our 400-pixel figure.
    oursPerPicture(files, 400); // warm the page cache
    std::printf("%d JPEGs of %d x %d, best of %d rounds\n", pictures, cameraWidth, cameraHeight, rounds);
    for (const int maxPixels : {400, 1024}) {
        const double ours = oursPerPicture(files, maxPixels);
        const double vips = vipsPerPicture(files, maxPixels, dir);
        // A ratio below 1 means ours is faster: 20 ms against 25 ms prints 0.80.
        std::printf("%5d px: ours %.1f ms per picture, vipsthumbnail %.1f ms, ratio %.2f (target at most 1.00)\n",
                    maxPixels, ours * 1e3, vips * 1e3, ours / vips);
    }
    // The ratio is only printed; a run that completes returns 0 whether or not the target was met.
    return 0;
}
