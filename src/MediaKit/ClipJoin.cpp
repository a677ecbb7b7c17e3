/*
 * Joins clips of one recording by laying their media ranges end to end and giving every sample a
 * new offset. incompatibility() decides whether the clips fit, plan() works out tracks, offsets
 * and timing from the parsed movies alone, and join() hands that plan with the opened files to
 * MovieWriter. summary() reports the same plan without writing, and writeSeam() trims copies of
 * the first two clips around their junction and sends them the same way.
 */
#include "MediaKit/ClipJoin.h"

#include "ByteKit/FileSource.h"
#include "MediaKit/ClipInfo.h"
#include "MediaKit/MediaError.h"
#include "MediaKit/MovieWriter.h"
#include "MediaKit/PCMAudio.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace MediaKit::ClipJoin {
namespace {

std::string nameOf(const Part& part) { return part.url.filename().string(); }

std::string pixels(double value) {
    // The bounds lie just inside the range of long long, outside which the conversion is
    // undefined. NaN fails both comparisons and gives "0" too.
    if (!(value > -9.2e18 && value < 9.2e18)) return "0";
    return std::to_string(static_cast<long long>(value));
}

bool sameSettings(const Track& a, const Track& b, Track::Kind kind) {
    // Equal timescales let plan() append samples with their durations unchanged.
    return a.timescale == b.timescale && essentialConfig(a.sampleEntry, kind) == essentialConfig(b.sampleEntry, kind);
}

// The first clip must have a video track, which incompatibility() checks beforehand, as v0 is used
// here without a test. Checks go from the codec down to finer settings, so the message names the
// plainest difference.
std::optional<std::string> incompatibilityWithFirst(const Part& first, const Part& part) {
    const std::string name = nameOf(part);
    const Track* v0 = first.movie.videoTrack();
    const Track* a0 = first.movie.audioTrack();
    const Track* v = part.movie.videoTrack();
    const Track* a = part.movie.audioTrack();
    if (!v) return name + " has no video.";
    if (v->codec != v0->codec)
        return name + " uses a different video format (" + ClipInfo::name(v->codec) + " instead of " +
               ClipInfo::name(v0->codec) + ").";
    if (v->width != v0->width || v->height != v0->height)
        return name + " is " + pixels(v->width) + "×" + pixels(v->height) + ", not " + pixels(v0->width) + "×" +
               pixels(v0->height) + ". Only pieces of the same recording can be joined.";
    if (!sameSettings(*v, *v0, Track::Kind::video))
        return name + " was recorded with different settings, so it isn't part of the same recording.";
    if (a && !a0) return name + " has sound but the first clip doesn't.";
    if (!a && a0) return name + " has no sound but the first clip does.";
    if (a && a0 && !sameSettings(*a, *a0, Track::Kind::audio)) return name + " records sound with different settings.";
    return std::nullopt;
}

Result resultOf(const Plan& planned, std::size_t parts) {
    Result result;
    result.parts = static_cast<int>(parts);
    result.seconds = planned.movie.seconds();
    const Track* video = planned.movie.videoTrack();
    result.videoFrames = video ? static_cast<int>(video->samples.size()) : 0;
    // Counts the media ranges only, not the headers that the written file also holds.
    for (const ByteRange& range : planned.ranges) result.bytes += range.length();
    result.extraTracksKept = planned.kept;
    result.extraTracksDropped = planned.dropped;
    result.leftOut = planned.leftOut;
    return result;
}

// Pairs each file with its range by index, so the ranges must be in the order of the parts, as
// plan() leaves them.
std::vector<MediaSegment> segmentsOf(const std::vector<Part>& parts, const std::vector<ByteRange>& ranges) {
    std::vector<MediaSegment> segments;
    for (std::size_t i = 0; i < parts.size(); ++i)
        segments.push_back({std::make_shared<ByteKit::FileSource>(parts[i].url.string()), ranges[i]});
    return segments;
}

void refuseIncompatible(const std::vector<Part>& parts) {
    if (const std::optional<std::string> reason = incompatibility(parts)) throw MediaError::unsupported(*reason);
}

// Start times of a track's samples, in seconds.
std::vector<double> startSeconds(const Track& track) {
    std::vector<double> starts;
    starts.reserve(track.samples.size());
    // Avoids a division by zero; the times are then in the track's raw units.
    const double scale = track.timescale == 0 ? 1.0 : track.timescale;
    std::uint64_t t = 0;
    for (const Sample& sample : track.samples) {
        // Each time is divided out of the whole-number total, so rounding errors do not add up
        // along the track.
        starts.push_back(static_cast<double>(t) / scale);
        t += sample.duration;
    }
    return starts;
}

template <typename Keep>
void keepSamples(Track& track, Keep keep) {
    // Taken before anything is removed, so the predicate sees times in the uncut track.
    const std::vector<double> starts = startSeconds(track);
    std::vector<Sample> kept;
    for (std::size_t i = 0; i < track.samples.size(); ++i)
        if (keep(i, starts[i])) kept.push_back(track.samples[i]);
    track.samples = std::move(kept);
}

void keepOnlyVideoAndAudio(Movie& movie) {
    std::erase_if(movie.tracks, [](const Track& t) { return t.kind == Track::Kind::other; });
}

// One track of the first clip that goes into the joined movie, and the track of every clip that continues it.
struct Continuation {
    // Both fields hold indexes into track lists: `first` into the first clip's, inClip[j] into
    // clip j's. In a complete match inClip[0] equals `first`.
    std::size_t first = 0;
    std::vector<std::size_t> inClip;
};

// Matches every track of the first clip with one track of each clip, each track used at most once; a track
// without a sample description cannot be written and continues nothing. Counts the first clip's tracks of
// kind other that some clip cannot continue.
std::vector<Continuation> continuations(const std::vector<Part>& parts, std::vector<std::vector<bool>>& used,
                                        int& dropped) {
    const std::vector<Track>& firstTracks = parts.front().movie.tracks;
    std::vector<Continuation> continued;
    for (std::size_t ti = 0; ti < firstTracks.size(); ++ti) {
        const Track& track = firstTracks[ti];
        // At most one video and one audio track is continued, while several of kind other may be.
        // Only tracks already matched count, so a second audio track gets its chance when the
        // first found no partner.
        const bool kindTaken = track.kind != Track::Kind::other &&
                               std::any_of(continued.begin(), continued.end(),
                                           [&](const Continuation& c) { return firstTracks[c.first].kind == track.kind; });
        if (kindTaken) continue;
        Continuation continuation{ti, {}};
        // Without a sample description the list stays empty, which skips the search below and
        // fails the size test after it.
        if (!track.sampleEntry.empty()) continuation.inClip.push_back(ti);
        // The list has j entries only if every earlier clip gave a match, so the search stops at
        // the first clip without one.
        for (std::size_t j = 1; j < parts.size() && continuation.inClip.size() == j; ++j) {
            const std::vector<Track>& candidates = parts[j].movie.tracks;
            for (std::size_t m = 0; m < candidates.size(); ++m) {
                const Track& candidate = candidates[m];
                if (!used[j][m] && !candidate.sampleEntry.empty() && candidate.kind == track.kind &&
                    candidate.handler == track.handler && sameSettings(candidate, track, track.kind)) {
                    continuation.inClip.push_back(m);
                    break;
                }
            }
        }
        if (continuation.inClip.size() != parts.size()) {
            if (track.kind == Track::Kind::other) ++dropped;
            continue;
        }
        // Marked only once all clips have matched, so an attempt that fails halfway leaves its
        // candidates free for later tracks.
        for (std::size_t j = 0; j < parts.size(); ++j) used[j][continuation.inClip[j]] = true;
        continued.push_back(std::move(continuation));
    }
    return continued;
}

// Where each clip's video ends in the joined video, in the video's timescale; no timescale without video.
struct VideoSeams {
    std::uint32_t timescale = 0;
    std::vector<std::uint64_t> ends;
};

VideoSeams videoSeams(const std::vector<Part>& parts, const std::vector<Continuation>& continued) {
    VideoSeams seams;
    for (const Continuation& continuation : continued) {
        const Track& first = parts.front().movie.tracks[continuation.first];
        if (first.kind != Track::Kind::video) continue;
        seams.timescale = first.timescale;
        // Runs on across the clips: video lengths of 300, 200 and 250 give ends of 300, 500 and
        // 750.
        std::uint64_t end = 0;
        for (std::size_t j = 0; j < parts.size(); ++j)
            seams.ends.push_back(end += parts[j].movie.tracks[continuation.inClip[j]].duration());
    }
    return seams;
}

// Makes the samples so far, which last until `time`, end at `seam` instead, by cutting or lengthening the last
// one, so that the next clip's samples start with its video. The last sample keeps at least one unit: samples
// sharing a time would confuse players.
void endAt(std::vector<Sample>& samples, std::uint64_t& time, std::uint64_t seam) {
    if (samples.empty()) return;
    Sample& last = samples.back();
    const std::uint64_t lastStart = time - last.duration;
    // With time 1000, a last duration of 100 and a seam at 960, the last sample starts at 900 and
    // is cut to 60. A seam at 880 lies before that start, so the duration becomes 1 and the time
    // 901; since seams are absolute positions, the next one can take up that excess.
    const std::uint64_t wanted = seam > lastStart ? seam - lastStart : 1;
    last.duration = static_cast<std::uint32_t>(std::min<std::uint64_t>(wanted, std::numeric_limits<std::uint32_t>::max()));
    time = lastStart + last.duration;
}

} // namespace

std::optional<std::string> incompatibility(const std::vector<Part>& parts) {
    if (parts.size() < 2) return "Joining needs at least two clips.";
    // incompatibilityWithFirst() relies on this check.
    if (!parts.front().movie.videoTrack()) return nameOf(parts.front()) + " has no video.";
    for (std::size_t i = 1; i < parts.size(); ++i)
        if (std::optional<std::string> reason = incompatibilityWithFirst(parts.front(), parts[i])) return reason;
    return std::nullopt;
}

Plan plan(const std::vector<Part>& parts) {
    // A single clip can be planned, but an empty list cannot, since front() is used below.
    if (parts.empty()) throw MediaError::unsupported("Joining needs at least two clips.");
    Plan result;
    std::vector<std::uint64_t> bases;
    std::uint64_t base = 0;
    for (const Part& part : parts) {
        result.ranges.push_back(part.movie.mediaRange());
        // A clip's base is the total length of the ranges before it: lengths of 1000 and 500 give
        // bases 0 and 1000.
        bases.push_back(base);
        base += result.ranges.back().length();
    }

    std::vector<std::vector<bool>> used(parts.size());
    for (std::size_t j = 0; j < parts.size(); ++j) used[j].assign(parts[j].movie.tracks.size(), false);
    const std::vector<Continuation> continued = continuations(parts, used, result.dropped);
    const VideoSeams seams = videoSeams(parts, continued);

    // Everything but the tracks is taken over from the first clip.
    result.movie = parts.front().movie;
    result.movie.tracks.clear();
    for (const Continuation& continuation : continued) {
        const Track& first = parts.front().movie.tracks[continuation.first];
        Track merged = first;
        merged.samples.clear();
        // The video sets the seams and so is not adjusted to them, and tracks with fixed sample
        // durations cannot have a single sample stretched or cut. A timescale of 0 on either side
        // rules out rescaling.
        const bool followsTheVideo = merged.kind != Track::Kind::video && !hasFixedSampleDurations(first) &&
                                     seams.timescale != 0 && merged.timescale != 0;
        std::uint64_t time = 0;
        for (std::size_t j = 0; j < parts.size(); ++j) {
            for (Sample sample : parts[j].movie.tracks[continuation.inClip[j]].samples) {
                // Turns a position in the clip's file into one in the joined media data: with a
                // range starting at 48 and a base of 1000, offset 148 becomes 1100.
                sample.offset = sample.offset - result.ranges[j].lowerBound + bases[j];
                merged.samples.push_back(sample);
                time += sample.duration;
            }
            // No clip follows the last one, so its samples keep their own end.
            if (followsTheVideo && j + 1 < parts.size())
                endAt(merged.samples, time, rescaled(seams.ends[j], seams.timescale, merged.timescale));
        }
        if (merged.kind == Track::Kind::other) ++result.kept;
        result.movie.tracks.push_back(std::move(merged));
    }
    // Lists unused tracks of every clip and kind, the first clip's included, so it can hold more
    // than the dropped count.
    for (std::size_t j = 0; j < parts.size(); ++j)
        for (std::size_t m = 0; m < parts[j].movie.tracks.size(); ++m)
            if (!used[j][m]) result.leftOut.push_back({j, parts[j].movie.tracks[m].trackID, parts[j].movie.tracks[m].kind});
    return result;
}

// Plans without the compatibility check that join() makes first, so a track that does not fit ends
// up in leftOut instead of raising that error.
Result summary(const std::vector<Part>& parts) { return resultOf(plan(parts), parts.size()); }

Result join(const std::vector<Part>& parts, const std::filesystem::path& file, const Progress& progress) {
    // Comes before planning and writing, so a refusal leaves the target file untouched.
    refuseIncompatible(parts);
    const Plan planned = plan(parts);
    MovieWriter::write(planned.movie, segmentsOf(parts, planned.ranges), file, progress);
    return resultOf(planned, parts.size());
}

void writeSeam(const std::vector<Part>& parts, double before, double after, const std::filesystem::path& file) {
    refuseIncompatible(parts);
    // Copied because the trimming below changes the sample lists. The check above has made sure
    // that there are two parts.
    Part first = parts[0];
    Part second = parts[1];
    const Track* firstVideo = first.movie.videoTrack();
    const Track* secondVideo = second.movie.videoTrack();
    if (!firstVideo || !secondVideo) throw MediaError::noVideo();
    // Frames after the seam would otherwise depend on pictures that come before it.
    if (!secondVideo->samples.empty() && !secondVideo->samples.front().isSync)
        throw MediaError::malformed("the second part doesn't start on a keyframe");

    // The cut: the last sync sample at least `before` seconds before the end of the first clip's video.
    const std::uint64_t total = firstVideo->duration();
    const double wanted = before * firstVideo->timescale;
    // The limit lies just under 2^64, beyond which the conversion is undefined.
    const std::uint64_t lead = wanted >= 1.8e19 ? std::numeric_limits<std::uint64_t>::max()
                                                : static_cast<std::uint64_t>(std::max(wanted, 0.0));
    std::size_t cut = 0;
    std::uint64_t cutStart = 0, t = 0;
    for (std::size_t i = 0; i < firstVideo->samples.size(); ++i) {
        // With a total of 900, a lead of 300 and sync samples at 0, 250, 500 and 750, the cut
        // falls at 500, the last one not past 600. Testing lead against total first keeps the
        // subtraction from wrapping; a clip shorter than the lead is kept from its first sample.
        if (firstVideo->samples[i].isSync && lead <= total && t <= total - lead) {
            cut = i;
            cutStart = t;
        }
        t += firstVideo->samples[i].duration;
    }
    // Sound has a timescale of its own, so the cut is passed to it in seconds.
    const double cutSeconds = static_cast<double>(cutStart) / (firstVideo->timescale == 0 ? 1.0 : firstVideo->timescale);

    // firstVideo and secondVideo point into the track lists, which the erasing may shift, so all
    // that is needed from them is read before this.
    keepOnlyVideoAndAudio(first.movie);
    for (Track& track : first.movie.tracks) {
        // Video is cut by index, so that it begins exactly on the chosen sync sample; sound begins
        // with its first sample at or after that time.
        if (track.kind == Track::Kind::video) keepSamples(track, [&](std::size_t i, double) { return i >= cut; });
        else keepSamples(track, [&](std::size_t, double start) { return start >= cutSeconds; });
    }
    keepOnlyVideoAndAudio(second.movie);
    for (Track& track : second.movie.tracks) keepSamples(track, [&](std::size_t, double start) { return start < after; });

    const std::vector<Part> pieces{std::move(first), std::move(second)};
    // Planned from the trimmed pieces, so the sound is fitted to the shortened video at the seam.
    Plan planned = plan(pieces);
    // plan() copies the first clip's tracks with their start delay, which applied to the uncut
    // beginning.
    for (Track& track : planned.movie.tracks) track.startDelay = 0;
    MovieWriter::write(planned.movie, segmentsOf(pieces, planned.ranges), file);
}

} // namespace MediaKit::ClipJoin
