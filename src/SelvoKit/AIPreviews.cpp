#include "SelvoKit/AIPreviews.h"

#include "SelvoKit/JPEGEncoder.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <optional>
#include <thread>

namespace SelvoKit::AIPreviews {
namespace {

// A worker holds a whole photo file and its decoded bitmap at a quarter or an eighth of its size (some 20 MB
// for 24 megapixels); beyond 8 at once, more cost memory and gain little speed.
constexpr unsigned maxWorkers = 8;

std::optional<ByteKit::Bytes> encoded(const Shot& shot, PreviewLoader& previews, int maxPixels, int quality) {
    try {
        const auto preview = previews.preview(shot, maxPixels);
        if (!preview) return std::nullopt;
        return encodeJPEG(*PreviewLoader::upright(preview->image, preview->orientation), quality);
    } catch (const std::exception&) { // no memory for this one
        return std::nullopt;
    }
}

} // namespace

Labelled make(const std::vector<Shot>& shots, PreviewLoader& previews, int maxPixels, int quality,
              std::stop_token stop) {
    std::vector<std::optional<ByteKit::Bytes>> jpegs(shots.size());
    std::atomic<std::size_t> next = 0;
    const auto work = [&] {
        for (std::size_t i = next++; i < shots.size() && !stop.stop_requested(); i = next++) {
            jpegs[i] = encoded(shots[i], previews, maxPixels, quality);
        }
    };
    const unsigned cores = std::clamp(std::thread::hardware_concurrency(), 1u, maxWorkers);
    const std::size_t workers = std::min<std::size_t>(cores, shots.size());
    {
        std::vector<std::jthread> threads;
        for (std::size_t w = 1; w < workers; ++w) threads.emplace_back(work);
        work();
    }

    Labelled labelled;
    for (std::size_t i = 0; i < shots.size(); ++i) {
        if (!jpegs[i]) continue;
        std::string label = "P" + std::to_string(i + 1);
        labelled.shotIDs.emplace(label, shots[i].id);
        labelled.photos.push_back({std::move(label), std::move(*jpegs[i])});
    }
    return labelled;
}

} // namespace SelvoKit::AIPreviews
