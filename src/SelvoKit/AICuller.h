#pragma once

#include "SelvoKit/AIClient.h"
#include "SelvoKit/PreviewLoader.h"
#include "SelvoKit/Shot.h"

#include <cstdint>
#include <functional>
#include <stop_token>
#include <string>
#include <vector>

namespace SelvoKit {

// Turns shots and a photographer's request into the service's choice: a 768-pixel JPEG preview of every shot,
// labelled "P" + its position from 1, sent in batches through the client; when the batches together chose
// more than wanted, the chosen ones go out again to be narrowed down, in rounds of at most `batchSize`.
struct AICuller {
    // One chosen shot and the service's reason for it.
    struct ShotPick {
        std::string shotID;
        std::string reason;

        bool operator==(const ShotPick&) const = default;
    };

    // Called with a short text before each request, on the thread that runs `run`.
    using Progress = std::function<void(const std::string&)>;

    static constexpr int previewPixels = 768;
    static constexpr int previewQuality = 70;

    // The rough number of input tokens a run over that many photos costs.
    static std::int64_t estimatedTokens(std::int64_t photos) { return photos * 600 + 400; }

    AIClient client;
    int batchSize = 40; // at least 1

    explicit AICuller(AIClient client);

    // Blocks until the deciding answer is in: at most `count` (at least 1) picks in its order. The previews
    // are made and encoded on several cores, through `previews` and its cache; the requests go out one at a time.
    // No shots: an empty result. Throws AIError: `noPreviews` when no shot yields a preview (nothing is sent),
    // the client's error from any request (dropping everything collected), and a cancelled network error once
    // `stop` is requested.
    std::vector<ShotPick> run(const std::vector<Shot>& shots, const std::string& request, int count,
                              PreviewLoader& previews, const Progress& progress, std::stop_token stop = {}) const;
};

} // namespace SelvoKit
