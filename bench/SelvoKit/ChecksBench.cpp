// Throughput of the checks as the checks pass runs them: 4 workers, each photo's 1,024-pixel preview
// assessed with its 2,048-pixel preview for the eye test. The photos are faces of the shared eye data set,
// 700 pixels high in 2,048 × 1,365 pictures.

#include "FacePictures.h"

#include "SelvoKit/AreaResize.h"
#include "SelvoKit/Assessor.h"

#include "support/Fixtures.h"

#include <atomic>
#include <ctime>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

namespace {

constexpr int workers = 4;
constexpr double target = 8; // photos a second

struct Photo {
    SelvoKit::Image working;
    SelvoKit::SharedImage larger;
};

std::vector<Photo> photos() {
    std::vector<Photo> made;
    for (const char* set : {"open", "closed"}) {
        for (const auto& face : FacePictures::decodedFolder(TestSupport::sharedData("eyes") / set)) {
            auto picture = FacePictures::framed(face, 700, SelvoKit::Assessor::facePixels, 1365);
            auto working = SelvoKit::areaResized(FacePictures::copied(picture), SelvoKit::Assessor::workingPixels);
            made.push_back({std::move(working), std::make_shared<const SelvoKit::Image>(std::move(picture))});
        }
    }
    return made;
}

SelvoKit::Assessment check(const Photo& photo) {
    return SelvoKit::Assessor::assess(photo.working, 1, [&] {
        return std::optional<SelvoKit::ShotPreview>(SelvoKit::ShotPreview{photo.larger, 1});
    });
}

double processSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

} // namespace

int main() {
    const auto all = photos();
    if (all.empty()) {
        std::printf("no photos found under %s\n", TestSupport::sharedData("eyes").c_str());
        return 1;
    }
    check(all.front()); // loads the shape model

    std::atomic<std::size_t> next{0};
    std::atomic<int> withFaces{0};
    const double cpuStart = processSeconds();
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> threads;
    for (int w = 0; w < workers; ++w) {
        threads.emplace_back([&] {
            for (std::size_t i; (i = next++) < all.size();) {
                if (check(all[i]).faces > 0) ++withFaces;
            }
        });
    }
    for (auto& thread : threads) thread.join();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpuPerPhoto = (processSeconds() - cpuStart) / all.size();

    const double rate = all.size() / seconds;
    std::printf("checks, %d workers, %zu photos (%d with faces found): %.2f s, %.1f photos a second (target at "
                "least %.0f)\n",
                workers, all.size(), withFaces.load(), seconds, rate, target);
    // On a machine busy with other work the wall-clock rate understates what 4 free cores do.
    std::printf("processor time %.3f s a photo: %.1f photos a second on %d free cores\n", cpuPerPhoto,
                workers / cpuPerPhoto, workers);
    return rate >= target ? 0 : 1;
}
