/*
 * Answers questions about a movie from its index alone: track lookup, durations and the span of
 * bytes its samples cover. Track durations stay in the track's own timescale, so tracks are
 * compared in seconds or after rescaled().
 */
#include "MediaKit/Movie.h"

#include <algorithm>
#include <limits>
#include <unordered_map>

namespace MediaKit {
namespace {

// The pointer leads into the vector and is valid only while that vector lives and isn't
// reallocated; null when no track matches.
const Track* firstOfKind(const std::vector<Track>& tracks, Track::Kind kind) {
    const auto found = std::find_if(tracks.begin(), tracks.end(), [kind](const Track& t) { return t.kind == kind; });
    return found == tracks.end() ? nullptr : &*found;
}

} // namespace

std::uint64_t Track::duration() const {
    std::uint64_t sum = 0;
    for (const Sample& sample : samples) sum += sample.duration;
    return sum;
}

std::uint32_t Track::typicalDuration() const {
    if (samples.empty()) return 1;
    std::unordered_map<std::uint32_t, std::size_t> counts;
    std::uint32_t best = samples.front().duration;
    std::size_t bestCount = 0;
    for (const Sample& sample : samples) {
        const std::size_t count = ++counts[sample.duration];
        // On a tie the duration that reached the top count first wins: 10, 20, 20, 10 gives 20.
        if (count > bestCount) {
            best = sample.duration;
            bestCount = count;
        }
    }
    return best;
}

std::uint64_t rescaled(std::uint64_t time, std::uint32_t from, std::uint32_t to) {
    if (from == 0) return 0;
    // Adding half of `from` rounds to the nearest unit: 1 at 1000 becomes (600 + 500) / 1000 = 1
    // at 600. The product can exceed 64 bits, hence the wider type.
    const unsigned __int128 scaled = (static_cast<unsigned __int128>(time) * to + from / 2) / from;
    return scaled > std::numeric_limits<std::uint64_t>::max() ? std::numeric_limits<std::uint64_t>::max()
                                                              : static_cast<std::uint64_t>(scaled);
}

std::string_view toRaw(Track::Kind kind) {
    switch (kind) {
    case Track::Kind::video: return "vide";
    case Track::Kind::audio: return "soun";
    case Track::Kind::other: return "other";
    }
    return "other";
}

template <>
std::optional<Track::Kind> fromRaw<Track::Kind>(std::string_view raw) {
    // Searching through toRaw keeps both directions in step when a name changes.
    for (const Track::Kind kind : {Track::Kind::video, Track::Kind::audio, Track::Kind::other})
        if (toRaw(kind) == raw) return kind;
    return std::nullopt;
}

const Track* Movie::videoTrack() const { return firstOfKind(tracks, Track::Kind::video); }

const Track* Movie::audioTrack() const { return firstOfKind(tracks, Track::Kind::audio); }

double Movie::seconds() const {
    double longest = 0;
    for (const Track& track : tracks) {
        // A timescale of 0 counts as one unit per second to avoid dividing by zero.
        const double scale = track.timescale == 0 ? 1.0 : static_cast<double>(track.timescale);
        longest = std::max(longest, static_cast<double>(track.duration()) / scale);
    }
    return longest;
}

ByteRange Movie::mediaRange() const {
    std::optional<ByteRange> range;
    for (const Track& track : tracks)
        for (const Sample& sample : track.samples) {
            const std::uint64_t end = sample.offset + sample.size;
            // The first sample seeds the range; starting from zeros would pin the lower bound at
            // 0. Samples needn't lie in file order, so each one is compared.
            if (!range) range = ByteRange{sample.offset, end};
            range->lowerBound = std::min(range->lowerBound, sample.offset);
            range->upperBound = std::max(range->upperBound, end);
        }
    return range.value_or(ByteRange{});
}

} // namespace MediaKit
