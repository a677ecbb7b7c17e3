#include "SelvoKit/EmbeddedPreview.h"

#include "MediaKit/RAWPreview.h"
#include "SelvoKit/JPEGDecoder.h"
#include "SelvoKit/PixelLimit.h"

#include <algorithm>
#include <unordered_set>
#include <utility>
#include <vector>

namespace SelvoKit::EmbeddedPreview {
namespace {

using MediaKit::RAWPreview::Candidate;

constexpr std::uint64_t windowBytes = 12 * 1024 * 1024; // the first search, and each window of the whole one
// A picture whose header starts this close to a window's end is searched again in the next window.
constexpr std::uint64_t windowOverlap = 1024 * 1024;
// A picture running past a window is searched again in a window from its start, grown up to this length.
constexpr std::uint64_t maxWindowBytes = 64 * 1024 * 1024;

// The pictures in the first `extent` bytes of the source, as `candidates` finds them in those bytes (largest
// area first, equal areas in file order), searched a window at a time.
std::vector<Candidate> picturesIn(const ByteKit::ByteSource& source, std::uint64_t extent) {
    std::vector<Candidate> found;
    std::unordered_set<std::int64_t> starts; // windows overlap: a picture is kept once
    std::uint64_t start = 0, length = windowBytes;
    while (start < extent) {
        const std::uint64_t wanted = std::min(length, extent - start);
        const ByteKit::Bytes bytes = source.read(start, static_cast<std::size_t>(wanted));
        const bool last = bytes.size() < wanted || start + wanted >= extent; // a short read: the file shrank
        std::uint64_t resume = start + bytes.size() - std::min<std::uint64_t>(windowOverlap, bytes.size());
        for (Candidate candidate : MediaKit::RAWPreview::embeddedJPEGs(bytes)) {
            const bool runsPastWindow = candidate.incomplete && candidate.range.upperBound == std::ssize(bytes);
            if (runsPastWindow && !last) {
                resume = std::min(resume, start + static_cast<std::uint64_t>(candidate.range.lowerBound));
                continue;
            }
            candidate.range.lowerBound += static_cast<std::int64_t>(start);
            candidate.range.upperBound += static_cast<std::int64_t>(start);
            if (starts.insert(candidate.range.lowerBound).second) found.push_back(candidate);
        }
        if (last) break;
        if (resume > start) {
            start = resume;
            length = windowBytes;
        } else if (length < maxWindowBytes) {
            length *= 2; // one picture fills the window
        } else {
            start += bytes.size() - windowOverlap; // longer than any preview: left as cut off
            length = windowBytes;
        }
    }
    std::sort(found.begin(), found.end(),
              [](const Candidate& a, const Candidate& b) { return a.range.lowerBound < b.range.lowerBound; });
    std::stable_sort(found.begin(), found.end(), [](const Candidate& a, const Candidate& b) { return a.area() > b.area(); });
    return found;
}

// The complete pictures in the order to try them, or nothing to try when `partial` and none is large enough.
std::vector<Candidate> inTrialOrder(const std::vector<Candidate>& candidates, int maxPixels, bool partial) {
    std::vector<Candidate> large, others;
    for (const Candidate& candidate : candidates) {
        if (candidate.incomplete) continue;
        (std::max(candidate.width, candidate.height) >= maxPixels ? large : others).push_back(candidate);
    }
    if (partial && large.empty()) return {};
    std::stable_sort(large.begin(), large.end(), [](const Candidate& a, const Candidate& b) { return a.area() < b.area(); });
    large.insert(large.end(), others.begin(), others.end());
    return large;
}

std::optional<Image> firstDecoded(const ByteKit::ByteSource& source, std::uint64_t extent, int maxPixels, bool partial) {
    for (const Candidate& candidate : inTrialOrder(picturesIn(source, extent), maxPixels, partial)) {
        const ByteKit::Bytes stream = source.read(static_cast<std::uint64_t>(candidate.range.lowerBound),
                                                  static_cast<std::size_t>(candidate.range.count()));
        if (auto image = decodeJPEG(stream, maxPixels)) return image;
    }
    return std::nullopt;
}

} // namespace

std::optional<Image> decode(const ByteKit::ByteSource& source, int maxPixels) {
    const std::uint64_t length = std::min<std::uint64_t>(source.size(), maxWholeReadBytes);
    const std::uint64_t first = std::min(windowBytes, length);
    if (auto image = firstDecoded(source, first, maxPixels, first < length)) return image;
    if (first >= length) return std::nullopt;
    return firstDecoded(source, length, maxPixels, false);
}

} // namespace SelvoKit::EmbeddedPreview
