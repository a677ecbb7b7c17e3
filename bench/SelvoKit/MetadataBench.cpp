// Metadata of 2,000 JPEGs carrying EXIF written by exiftool, read on all cores, warm.
// Target: at least 2,000 files a second. exiftool reading the same tags is shown beside it.

#include "SelvoKit/ShotScanner.h"

#include "support/Program.h"
#include "support/TempDir.h"

#include <turbojpeg.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// Makes a valid JPEG in memory from a repeating byte pattern; the content only has to be
// decodable, as the benchmark reads metadata.
std::vector<unsigned char> jpeg(int width, int height) {
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * 3);
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<unsigned char>((i * 31) % 251);
    tjhandle encoder = tjInitCompress();
    unsigned char* encoded = nullptr;
    unsigned long size = 0;
    // The pitch of 0 means tightly packed rows. As the output pointer starts null, the library
    // allocates the buffer, which is why the bytes are copied out before tjFree releases it.
    if (tjCompress2(encoder, pixels.data(), width, 0, height, TJPF_RGB, &encoded, &size, TJSAMP_420, 90, 0) != 0)
        throw std::runtime_error("JPEG encoding failed");
    std::vector<unsigned char> bytes(encoded, encoded + size);
    tjFree(encoded);
    tjDestroy(encoder);
    return bytes;
}

// Fills in the shots in place and returns the wall-clock time, including starting and joining the
// threads.
double secondsToRead(std::vector<SelvoKit::Shot>& shots) {
    std::atomic<std::size_t> next = 0;
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> workers;
    // hardware_concurrency may report 0 when the count is unknown; one worker then still does the
    // job.
    for (unsigned t = 0; t < std::max(1U, std::thread::hardware_concurrency()); ++t) {
        workers.emplace_back([&] {
            // The atomic increment gives each index to exactly one worker, so no two threads touch
            // the same element and the vector needs no lock. With 3 shots the workers draw 0, 1
            // and 2, and each stops at its first number of 3 or more.
            for (std::size_t i; (i = next++) < shots.size();) shots[i] = SelvoKit::ShotScanner::readDetails(shots[i]);
        });
    }
    for (auto& worker : workers) worker.join();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main() {
    constexpr int count = 2000;
    TestSupport::TempDir folder;
    const auto original = folder / "original.jpg";
    const auto bytes = jpeg(1600, 1067);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before exiftool opens it.
    std::ofstream(original, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
    // Tags one file once and copies it afterwards, which spares 2,000 exiftool edits. The # after
    // Orientation makes exiftool take 6 as the raw number instead of a description.
    const auto tagged = TestSupport::runProgram(
        {"exiftool", "-q", "-overwrite_original", "-Make=Canon", "-Model=Canon EOS R5",
         "-DateTimeOriginal=2024:05:01 10:11:12", "-OffsetTimeOriginal=+02:00", "-SubSecTimeOriginal=37",
         "-ExposureTime=1/250", "-FNumber=2.8", "-ISO=400", "-FocalLength=85", "-LensModel=RF24-70mm F2.8 L IS USM",
         "-Orientation#=6", original.string()});
    if (tagged.exitCode != 0) {
        std::fprintf(stderr, "exiftool failed: %s\n", tagged.errors.c_str());
        return 2;
    }
    std::filesystem::create_directories(folder / "shoot");
    std::vector<SelvoKit::Shot> shots;
    for (int i = 0; i < count; ++i) {
        const auto file = folder / "shoot" / ("IMG_" + std::to_string(i) + ".JPG");
        std::filesystem::copy_file(original, file);
        shots.emplace_back("IMG_" + std::to_string(i), std::vector<std::filesystem::path>{file});
    }

    // The warm-up works on a copy, so the file data is cached while the shots of the timed pass
    // still start without details.
    std::vector<SelvoKit::Shot> warmUp = shots;
    secondsToRead(warmUp);
    const double seconds = secondsToRead(shots);
    // Guards against a fast result that read nothing. It looks at the last shot only and prints a
    // warning without changing the exit code. The expected width is the stored 1600, although
    // orientation 6 means a quarter turn for display.
    if (!shots.back().captureDate || !shots.back().exposure || shots.back().width != 1600)
        std::fprintf(stderr, "metadata missing\n");
    const double rate = count / seconds;
    std::printf("metadata of %d JPEGs on %u threads: %.1f ms, %.0f files/s (target at least 2000)\n", count,
                std::thread::hardware_concurrency(), seconds * 1e3, rate);

    // One process handles the whole folder, so its start-up cost is counted once and spread over
    // 2,000 files.
    const auto start = std::chrono::steady_clock::now();
    TestSupport::runProgram({"exiftool", "-q", "-fast", "-DateTimeOriginal", "-Make", "-Model", "-ExposureTime",
                             "-FNumber", "-ISO", "-FocalLength", "-LensModel", "-ImageSize", "-Orientation",
                             (folder / "shoot").string()});
    const double peer = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The count cancels out in the ratio, leaving exiftool's seconds divided by ours: 4 s against
    // 0.5 s prints 8.0.
    std::printf("exiftool over the same files (one process): %.1f ms, %.0f files/s; ratio of rates %.1f\n",
                peer * 1e3, count / peer, rate / (count / peer));
    // Only our own rate decides the exit code; the comparison with exiftool is for information.
    return rate >= 2000 ? 0 : 1;
}
