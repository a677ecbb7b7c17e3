// Ask an AI over 24-megapixel JPEGs, with a transport that answers at once:
// - send to first request for 40 shots with a cold preview cache, previews and their JPEGs made on up to 8 cores,
//   against the same steps one after another. Target: at most 1.5 s.
// - the request body for 40 previews built and handed to the transport. Target: under 50 ms.
// - memory of a 200-photo run above the process before it. Target: under 200 MB.

#include "PhotoLikeJPEG.h"
#include "SelvoKit/AICuller.h"
#include "SelvoKit/AIPreviews.h"
#include "SelvoKit/JPEGEncoder.h"
#include "support/Program.h"
#include "support/TempDir.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <optional>
#include <thread>

using namespace SelvoKit;

namespace {

constexpr int distinctPictures = 8;
// Each timing is repeated this often and the shortest is kept, which leaves out rounds slowed by
// other work on the machine.
constexpr int rounds = 3;

using Clock = std::chrono::steady_clock;

double secondsBetween(Clock::time_point start, Clock::time_point end) {
    return std::chrono::duration<double>(end - start).count();
}

// Notes when the first request arrives and answers every request with no picks.
class QuickService final : public HTTPTransport {
public:
    HTTPResponse send(const HTTPRequest& request, std::stop_token) override {
        // The lock lets requests arrive from several threads at once. The benches read the fields
        // without it, after the call that sends has returned.
        const std::lock_guard guard(lock);
        if (!firstRequest) firstRequest = Clock::now();
        bodyBytes = std::max(bodyBytes, request.body.size());
        return {200, {}, R"({"content":[{"type":"text","text":"{\"picks\":[]}"}]})"};
    }

    std::mutex lock;
    // Keeps the first arrival until someone resets it; later requests do not move it.
    std::optional<Clock::time_point> firstRequest;
    // The largest body seen, not the sum of all.
    std::size_t bodyBytes = 0;
};

AIClient clientWith(const std::shared_ptr<QuickService>& service) {
    AIClient client(AIProvider::anthropic, "claude-sonnet-5-5", "sk-bench");
    // The client shares the service with the caller, who reads the arrival time from it
    // afterwards.
    client.session = service;
    return client;
}

// Shots named apart (so the preview cache starts cold) over a few distinct files linked many times.
std::vector<Shot> shotsOver(const TestSupport::TempDir& dir, const std::vector<std::filesystem::path>& files, int count,
                            const std::string& prefix) {
    std::vector<Shot> shots;
    for (int i = 0; i < count; ++i) {
        const auto file = dir / (prefix + std::to_string(i) + ".jpg");
        // With 8 files, shots 0, 8 and 16 link to the same picture. `files` must not be empty, and
        // the prefix must be new in this folder, since creating a link that already exists throws.
        std::filesystem::create_hard_link(files[static_cast<std::size_t>(i) % files.size()], file);
        shots.emplace_back(prefix + std::to_string(i), std::vector<std::filesystem::path>{file});
    }
    return shots;
}

double parallelToFirstRequest(const std::vector<Shot>& shots) {
    auto service = std::make_shared<QuickService>();
    // A new loader for each call, so nothing decoded in an earlier round can be reused.
    PreviewLoader previews(1'500'000'000);
    const auto start = Clock::now();
    AICuller(clientWith(service)).run(shots, "The best photos for an album.", 20, previews, {});
    // The end is the moment noted inside send(), so handling the answer is not counted although
    // run() has finished by now. At least one request must have gone out, or there is no time to
    // read.
    return secondsBetween(start, *service->firstRequest);
}

double sequentialToFirstRequest(const std::vector<Shot>& shots) {
    auto service = std::make_shared<QuickService>();
    PreviewLoader previews(1'500'000'000);
    const auto start = Clock::now();
    std::vector<AIPhoto> photos;
    for (std::size_t i = 0; i < shots.size(); ++i) {
        const auto preview = previews.preview(shots[i], AICuller::previewPixels);
        // A shot without a preview is left out but keeps its number: if the third fails, the
        // labels run P1, P2, P4.
        if (!preview) continue;
        const auto upright = PreviewLoader::upright(preview->image, preview->orientation);
        photos.push_back({"P" + std::to_string(i + 1), *encodeJPEG(*upright, AICuller::previewQuality)});
    }
    clientWith(service).choose(photos, "The best photos for an album.", 20);
    return secondsBetween(start, *service->firstRequest);
}

std::size_t residentBytes() {
    std::ifstream statm("/proc/self/statm");
    std::size_t size = 0, resident = 0;
    // The first two fields of statm are the total and the resident size, both in pages: 1,000
    // resident pages of 4,096 bytes make 4,096,000 bytes.
    statm >> size >> resident;
    return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

// A 200-photo run over the pictures in `folder`, sampling the resident size while it runs.
int measureMemory(const std::filesystem::path& folder) {
    const TestSupport::TempDir dir;
    std::vector<std::filesystem::path> files;
    for (int i = 0; i < distinctPictures; ++i) files.push_back(folder / ("photo-" + std::to_string(i) + ".jpg"));
    const auto shots = shotsOver(dir, files, 200, "m-");
    // Declared here rather than inside the run, so that its cached previews can still be added up
    // afterwards.
    PreviewLoader previews(1'500'000'000);
    const auto service = std::make_shared<QuickService>();
    const AICuller culler(clientWith(service));
    const std::size_t idle = residentBytes();
    std::atomic<bool> running = true;
    // Starting at the idle size keeps the unsigned subtraction below from wrapping if no sample is
    // higher.
    std::atomic<std::size_t> peak = idle;
    std::jthread sampler([&] {
        while (running) {
            // Only this thread writes the peak, so the separate load and store lose nothing. A
            // rise that comes and goes between two samples, about 2 ms apart, can be missed.
            peak = std::max(peak.load(), residentBytes());
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    culler.run(shots, "The best photos for an album.", 20, previews, {});
    // Must come before the join: the sampler watches only this flag and would otherwise run
    // forever. After the join no sample can change the peak.
    running = false;
    sampler.join();
    std::size_t cached = 0;
    for (const auto& shot : shots) {
        // cached() is asked instead of preview(), so that counting does not load anything. Shots
        // linked to the same file are counted separately, each with its own preview.
        if (const auto preview = previews.cached(shot, AICuller::previewPixels)) cached += preview->image->byteSize();
    }
    const double above = static_cast<double>(peak - idle) / 1e6;
    const double kept = static_cast<double>(cached) / 1e6;
    std::printf("200-photo run: peak %.0f MB above the process before it (target under 200 MB), of which %.0f MB are "
                "the 768-pixel previews the shared preview cache keeps; the run's own %.0f MB\n",
                above, kept, above - kept);
    return 0;
}

} // namespace

// The program has two roles: given one argument, a folder of pictures, it is the child process
// that measures memory; otherwise it runs the timings and then starts that child.
int main(int argc, char** argv) {
    if (argc == 2) return measureMemory(argv[1]);
    TestSupport::TempDir dir;
    std::vector<std::filesystem::path> files;
    for (int i = 0; i < distinctPictures; ++i) {
        files.push_back(dir / ("photo-" + std::to_string(i) + ".jpg"));
        writePhotoLikeJPEG(files.back(), cameraWidth, cameraHeight, static_cast<unsigned>(i));
    }
    std::printf("Ask an AI over %d x %d JPEGs, %u cores\n", cameraWidth, cameraHeight, std::thread::hardware_concurrency());

    double parallel = 1e9, sequential = 1e9;
    for (int round = 0; round < rounds; ++round) {
        // The round in the prefix gives each call new file names and new shot ids, "p0-0" to
        // "p0-39" in the first round. The 40 shots use each of the 8 pictures five times.
        parallel = std::min(parallel, parallelToFirstRequest(shotsOver(dir, files, 40, "p" + std::to_string(round) + "-")));
        sequential = std::min(sequential, sequentialToFirstRequest(shotsOver(dir, files, 40, "s" + std::to_string(round) + "-")));
    }
    std::printf("send to first request, 40 shots, cold cache: %.0f ms in parallel, %.0f ms one after another "
                "(%.1fx; target at most 1500 ms)\n",
                parallel * 1e3, sequential * 1e3, sequential / parallel);

    const auto shots = shotsOver(dir, files, 40, "b-");
    PreviewLoader previews(1'500'000'000);
    // Made once and outside the timing, so the rounds below measure building and handing over the
    // body, not decoding or encoding.
    const auto photos = AIPreviews::make(shots, previews, AICuller::previewPixels, AICuller::previewQuality).photos;
    auto service = std::make_shared<QuickService>();
    const AIClient client = clientWith(service);
    double body = 1e9;
    for (int round = 0; round < 10; ++round) {
        // Without the reset the second round would still hold the first round's arrival, which
        // lies before the new start, and the negative time would win as the minimum.
        service->firstRequest.reset();
        const auto start = Clock::now();
        client.choose(photos, "The best photos for an album.", 20);
        body = std::min(body, secondsBetween(start, *service->firstRequest));
    }
    std::printf("request body for 40 previews built and handed over: %.1f ms for %.1f MB (target under 50 ms)\n",
                body * 1e3, static_cast<double>(service->bodyBytes) / 1e6);

    // The memory run starts in a fresh process, so that nothing freed before it counts as idle.
    const auto memory = TestSupport::runProgram({std::filesystem::read_symlink("/proc/self/exe").string(), dir.path().string()});
    // The child's report is passed on here. It reads the photos from `dir`, which therefore has to
    // live until the child has ended.
    std::fputs(memory.output.c_str(), stdout);
    std::fputs(memory.errors.c_str(), stderr);
    return 0;
}
