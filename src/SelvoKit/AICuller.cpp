#include "SelvoKit/AICuller.h"

#include "SelvoKit/AIError.h"
#include "SelvoKit/AIPreviews.h"

#include <algorithm>
#include <span>
#include <unordered_set>
#include <utility>

namespace SelvoKit {
namespace {

// What one run asks with.
struct Asking {
    const AIClient& client;
    const std::string& request;
    std::size_t count;
    std::size_t batchSize;
    const AICuller::Progress& progress;
    std::stop_token stop;

    std::size_t batches(std::size_t photos) const { return (photos + batchSize - 1) / batchSize; }

    // The number a batch is asked for: every batch of several is asked for at least `count`.
    std::size_t askedOf(std::size_t batchCount, std::size_t inBatch) const {
        if (batchCount == 1) return count;
        return std::max(count, std::min(2 * count / batchCount + 3, inBatch));
    }

    std::vector<AIPick> choose(std::span<const AIPhoto> photos, std::size_t asked) const {
        return client.choose(photos, request, static_cast<int>(asked), stop);
    }

    void report(const std::string& text) const {
        if (progress) progress(text);
    }

    // The picks of every batch in turn; `text(first, inBatch)` is reported before each request.
    template <class Text>
    std::vector<AIPick> inBatches(std::span<const AIPhoto> photos, const Text& text) const {
        const std::size_t batchCount = batches(photos.size());
        std::vector<AIPick> collected;
        for (std::size_t first = 0; first < photos.size(); first += batchSize) {
            const auto batch = photos.subspan(first, std::min(batchSize, photos.size() - first));
            report(text(first, batch.size()));
            auto picks = choose(batch, askedOf(batchCount, batch.size()));
            collected.insert(collected.end(), std::make_move_iterator(picks.begin()), std::make_move_iterator(picks.end()));
        }
        return collected;
    }

    std::string finalText(std::size_t from) const {
        return "Choosing the final " + std::to_string(count) + " from " + std::to_string(from) + "\u2026";
    }

    // Narrows the picks of the first round down to an answer of at most `count`, each request holding at
    // most `batchSize` photos: while the finalists fill more than one request they go out again in batches,
    // until the answer is small enough, fits one final request, or a round narrows nothing.
    std::vector<AIPick> narrowed(std::span<const AIPhoto> photos, std::vector<AIPick> collected) const {
        std::vector<AIPhoto> finalists = chosen(photos, collected);
        while (finalists.size() > batchSize) {
            const std::string text = finalText(collected.size());
            auto picks = inBatches(finalists, [&text](std::size_t, std::size_t) { return text; });
            if (picks.size() <= count || picks.size() >= finalists.size()) return picks;
            collected = std::move(picks);
            finalists = chosen(finalists, collected);
        }
        report(finalText(collected.size()));
        return choose(finalists, count);
    }

    // The photos, in their order, whose labels the picks name.
    static std::vector<AIPhoto> chosen(std::span<const AIPhoto> photos, const std::vector<AIPick>& picks) {
        std::unordered_set<std::string> labels;
        for (const auto& pick : picks) labels.insert(pick.id);
        std::vector<AIPhoto> result;
        for (const auto& photo : photos) {
            if (labels.contains(photo.id)) result.push_back(photo);
        }
        return result;
    }
};

} // namespace

AICuller::AICuller(AIClient client) : client(std::move(client)) {}

std::vector<AICuller::ShotPick> AICuller::run(const std::vector<Shot>& shots, const std::string& request, int count,
                                              PreviewLoader& previews, const Progress& progress,
                                              std::stop_token stop) const {
    const Asking asking{client, request, static_cast<std::size_t>(atLeastOne(count)),
                        static_cast<std::size_t>(atLeastOne(batchSize)), progress, stop};
    if (shots.empty()) return {};
    const auto labelled = AIPreviews::make(shots, previews, previewPixels, previewQuality, stop);
    if (stop.stop_requested()) throw AIError::cancelled();
    const auto& photos = labelled.photos;
    if (photos.empty()) throw AIError::noPreviews();

    const std::size_t total = photos.size();
    const std::size_t batchCount = asking.batches(total);
    auto collected = asking.inBatches(photos, [&](std::size_t first, std::size_t inBatch) {
        if (batchCount == 1) return "Looking at " + std::to_string(total) + " photos\u2026";
        return "Looking at photos " + std::to_string(first + 1) + "\u2013" + std::to_string(first + inBatch) + " of " +
               std::to_string(total) + "\u2026";
    });
    const bool decided = batchCount == 1 || asking.count >= collected.size();
    const auto deciding = decided ? std::move(collected) : asking.narrowed(photos, std::move(collected));

    std::vector<ShotPick> result;
    const std::size_t kept = std::min(asking.count, deciding.size());
    for (const auto& pick : std::span(deciding).first(kept)) {
        if (const auto shot = labelled.shotIDs.find(pick.id); shot != labelled.shotIDs.end()) {
            result.push_back({shot->second, pick.reason});
        }
    }
    return result;
}

} // namespace SelvoKit
