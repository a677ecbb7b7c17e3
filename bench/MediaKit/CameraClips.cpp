/*
 * Makes test clips by running ffmpeg and gives the movie benchmarks their shared measuring tools:
 * a cache warm-up, a timer, a memory peak and a median.
 */
#include "CameraClips.h"

#include "support/Program.h"

#include <algorithm>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace CameraClips {

void make(const std::filesystem::path& file, int seconds) {
    const std::string length = std::to_string(seconds);
    TestSupport::runChecked(
        {"ffmpeg", "-v", "error", "-y", "-nostdin", "-f", "lavfi", "-i",
         "testsrc2=s=1920x1080:r=30:d=" + length + ",noise=alls=12:allf=t", "-f", "lavfi", "-i",
         "sine=r=48000:d=" + length, "-map", "0:v", "-map", "1:a", "-c:v", "libx264", "-preset", "ultrafast", "-qp", "24",
         "-g", "30", "-c:a", "aac", file.string()});
}

double timed(const std::function<void()>& work) {
    ::sync();
    const auto start = std::chrono::steady_clock::now();
    work();
    // Nothing is synced after `work`, so pages it leaves dirty are not in the time unless it syncs
    // them itself.
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void warm(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<char> buffer(8 << 20);
    while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0) {}
}

double peakResidentMiB() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    // Linux gives ru_maxrss in KiB.
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    // For an even count this is the upper of the two middle values: 1, 2, 3, 4 gives 3.
    return values.empty() ? 0 : values[values.size() / 2];
}

} // namespace CameraClips
