// Verified copy to another folder of the same disk against `cp -r` followed by `sync` over the same files:
// 200 files of 30 MB, then one file of 4 GB. Sources are dropped from the page cache before each run, so both
// read them from the disk. Target: wall time at most 1.5 × the peer's, peak RSS under 64 MB.
// Arguments: the working folder (default: the temporary folder; it needs twice the data free), and optionally
// a scale in percent of the sizes above, for a quick look.

#include "SelvoKit/HandoffCopy.h"
#include "SelvoKit/DriveReader.h"
#include "SelvoKit/HashedCopy.h"

#include "support/Program.h"
#include "support/TempDir.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// What the calling thread has read from storage devices so far.
std::uint64_t bytesReadFromDevices() {
    std::ifstream io("/proc/thread-self/io");
    std::string key;
    std::uint64_t value = 0;
    while (io >> key >> value) {
        if (key == "read_bytes:") return value;
    }
    return 0;
}

// The drive's own read-back, counting what it read from the device (on whichever thread it runs).
class Counting final : public SelvoKit::DriveReader {
public:
    Counting(const std::filesystem::path& file, std::atomic<std::uint64_t>& count)
        : drive(SelvoKit::uncachedReader(file)), count(count) {}
    std::size_t read(std::uint64_t offset, std::span<std::uint8_t> into) override {
        const auto before = bytesReadFromDevices();
        const std::size_t n = drive->read(offset, into);
        count += bytesReadFromDevices() - before;
        return n;
    }

private:
    std::unique_ptr<SelvoKit::DriveReader> drive;
    std::atomic<std::uint64_t>& count;
};

// Writes a file of varied bytes (no two chunks alike) and flushes it to the disk.
void writeFile(const std::filesystem::path& file, std::uint64_t size, std::vector<std::uint8_t>& chunk,
               std::mt19937_64& random) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    for (std::uint64_t written = 0; written < size;) {
        for (std::size_t i = 0; i < chunk.size(); i += 4096) chunk[i] = static_cast<std::uint8_t>(random());
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), size - written));
        if (::write(fd, chunk.data(), n) != static_cast<ssize_t>(n)) std::perror("write");
        written += n;
    }
    ::fsync(fd);
    ::close(fd);
}

// Drops the files' pages from the cache so the next reader finds them on the disk.
void dropFromCache(const std::vector<SelvoKit::Shot>& shots) {
    for (const auto& shot : shots) {
        const int fd = ::open(shot.files.front().c_str(), O_RDONLY | O_CLOEXEC);
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
}

void compare(const std::string& name, const std::filesystem::path& work, int count, std::uint64_t size) {
    const auto card = work / ("card " + name);
    std::vector<SelvoKit::Shot> shots;
    std::vector<std::uint8_t> chunk(SelvoKit::copyChunkSize);
    std::mt19937_64 random(count);
    for (std::size_t i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<std::uint8_t>(random());
    std::filesystem::create_directories(card / "DCIM");
    for (int i = 0; i < count; ++i) {
        const std::string id = "DCIM/IMG_" + std::to_string(1000 + i);
        const auto file = card / (id + ".CR3");
        writeFile(file, size, chunk, random);
        shots.emplace_back(id, std::vector<std::filesystem::path>{file});
    }

    dropFromCache(shots);
    std::atomic<std::uint64_t> readBackFromDevice = 0;
    const auto start = Clock::now();
    const auto result = SelvoKit::Handoff::copy(shots, card, work / ("backup " + name), false, {},
                                                [&](const std::filesystem::path& file) {
                                                    return std::make_unique<Counting>(file, readBackFromDevice);
                                                });
    const double ours = secondsSince(start);
    std::filesystem::remove_all(work / ("backup " + name));

    dropFromCache(shots);
    const auto peerStart = Clock::now();
    const auto copied = TestSupport::runProgram({"cp", "-r", card.string(), (work / ("cp " + name)).string()});
    const auto synced = TestSupport::runProgram({"sync"});
    const double peer = secondsSince(peerStart);
    std::filesystem::remove_all(work / ("cp " + name));
    std::filesystem::remove_all(card);

    const double gigabytes = static_cast<double>(count) * static_cast<double>(size) / 1e9;
    std::printf("%s (%.1f GB, %lld files copied): verified copy %.2f s, cp -r + sync %.2f s%s, ratio %.2f "
                "(target: at most 1.5); read back from the drive: %.2f GB\n",
                name.c_str(), gigabytes, static_cast<long long>(result.files), ours, peer,
                copied.exitCode == 0 && synced.exitCode == 0 ? "" : " (failed)", ours / peer,
                static_cast<double>(readBackFromDevice.load()) / 1e9);
}

} // namespace

int main(int argc, char** argv) {
    TestSupport::TempDir temporary;
    const std::filesystem::path work = argc > 1 && *argv[1] ? std::filesystem::path(argv[1]) : temporary.path();
    const double scale = argc > 2 ? std::stod(argv[2]) / 100.0 : 1.0;
    compare("200 x 30 MB", work, 200, static_cast<std::uint64_t>(30e6 * scale));
    compare("1 x 4 GB", work, 1, static_cast<std::uint64_t>(4e9 * scale));
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    std::printf("Peak RSS: %.1f MB (target: under 64 MB)\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
    return 0;
}
