#include "SelvoKit/AIPreviews.h"

#include "SelvoKit/JPEGEncoder.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <optional>
#include <thread>

namespace SelvoKit::AIPreviews {
namespace {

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
    const std::size_t workers = std::min<std::size_t>(std::max(1u, std::thread::hardware_concurrency()), shots.size());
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
