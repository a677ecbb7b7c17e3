#include "SelvoKit/EmbeddedPreview.h"

#include "MediaKit/RAWPreview.h"
#include "SelvoKit/JPEGDecoder.h"
#include "SelvoKit/PixelLimit.h"

#include <algorithm>
#include <span>
#include <utility>
#include <vector>

namespace SelvoKit::EmbeddedPreview {
namespace {

using MediaKit::RAWPreview::Candidate;

constexpr std::uint64_t firstSearchBytes = 12 * 1024 * 1024;

// The complete pictures in the order to try them, or nothing to try when `partial` and none is large enough.
std::vector<Candidate> inTrialOrder(std::span<const std::uint8_t> bytes, int maxPixels, bool partial) {
    std::vector<Candidate> large, others;
    for (const Candidate& candidate : MediaKit::RAWPreview::candidates(bytes)) {
        if (candidate.incomplete) continue;
        (std::max(candidate.width, candidate.height) >= maxPixels ? large : others).push_back(candidate);
    }
    if (partial && large.empty()) return {};
    std::stable_sort(large.begin(), large.end(), [](const Candidate& a, const Candidate& b) { return a.area() < b.area(); });
    large.insert(large.end(), others.begin(), others.end());
    return large;
}

} // namespace

std::optional<Image> decode(const ByteKit::ByteSource& source, int maxPixels) {
    const std::uint64_t length = std::min<std::uint64_t>(source.size(), maxWholeReadBytes);
    ByteKit::Bytes bytes = source.read(0, static_cast<std::size_t>(std::min(firstSearchBytes, length)));
    while (true) {
        const bool whole = bytes.size() >= length;
        for (const Candidate& candidate : inTrialOrder(bytes, maxPixels, !whole)) {
            const auto stream = std::span<const std::uint8_t>(bytes).subspan(
                static_cast<std::size_t>(candidate.range.lowerBound), static_cast<std::size_t>(candidate.range.count()));
            if (auto image = decodeJPEG(stream, maxPixels)) return image;
        }
        if (whole) return std::nullopt;
        ByteKit::Bytes all = source.read(0, static_cast<std::size_t>(length)); // afresh: never two copies of the rest
        if (all.size() <= bytes.size()) return std::nullopt;                // the file shrank meanwhile
        bytes = std::move(all);
    }
}

} // namespace SelvoKit::EmbeddedPreview
