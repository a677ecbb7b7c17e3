// Rebuilds the index of a 1 GB clip whose index was cut off, from a short reference clip made with the same
// settings, with the damaged file in the page cache. The scan is the first half of the progress; the second
// half copies the media into the new file. Target: a scan of at least 500 MB/s.
// Run by hand from a Release build: build/release/bench/MediaKit/VideoRebuildBench [rounds]

#include "ByteKit/FileSource.h"
#include "CameraClips.h"
#include "MediaKit/MovieParser.h"
#include "MediaKit/VideoRepair.h"
#include "support/TempDir.h"

#include <chrono>
#include <cstdio>

using namespace MediaKit;

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const TestSupport::TempDir dir;
    const std::filesystem::path damaged = dir / "damaged.mp4", reference = dir / "reference.mp4";
    std::printf("making a clip of about 1 GB and a reference...\n");
    CameraClips::make(damaged, 52);
    CameraClips::make(reference, 2);
    const FileLayout layout = MovieParser::layout(BoxReader(std::make_shared<ByteKit::FileSource>(damaged.string())));
    std::filesystem::resize_file(damaged, layout.moov->offset);
    const std::uint64_t bytes = std::filesystem::file_size(damaged);
    CameraClips::warm(damaged);

    std::vector<double> scans, totals;
    for (int round = 0; round < rounds; ++round) {
        const std::filesystem::path output = dir / "rebuilt.mp4";
        std::chrono::steady_clock::time_point start, scanned;
        VideoRepair::Result result;
        const double total = CameraClips::timed([&] {
            start = std::chrono::steady_clock::now();
            scanned = start;
            result = VideoRepair().repair(std::make_shared<ByteKit::FileSource>(damaged.string()),
                                          std::make_shared<ByteKit::FileSource>(reference.string()), output,
                                          [&](double done) {
                                              if (done <= 0.5) scanned = std::chrono::steady_clock::now();
                                          });
        });
        std::filesystem::remove(output);
        const double scan = std::chrono::duration<double>(scanned - start).count();
        std::printf("round %d: scan %.2f s (%.0f MB/s), whole repair %.2f s, %d frames, %llu bytes unused\n", round + 1,
                    scan, bytes / 1e6 / scan, total, result.videoFrames,
                    static_cast<unsigned long long>(result.unusedBytes));
        scans.push_back(scan);
        totals.push_back(total);
    }
    const double scan = CameraClips::median(scans);
    std::printf("rebuild scan of %.2f GB: %.2f s, %.0f MB/s (target at least 500); whole repair %.2f s; peak resident "
                "%.0f MiB\n",
                bytes / 1e9, scan, bytes / 1e6 / scan, CameraClips::median(totals), CameraClips::peakResidentMiB());
    return 0;
}
