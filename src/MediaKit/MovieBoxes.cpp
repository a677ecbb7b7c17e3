// The movie box the writer puts at the end of every file.
#include "MediaKit/BoxWriter.h"
#include "MediaKit/MediaError.h"
#include "MediaKit/MovieWriter.h"

#include <algorithm>
#include <limits>
#include <string_view>

namespace MediaKit::MovieWriter {
namespace {

constexpr std::uint64_t largestField = std::numeric_limits<std::uint32_t>::max();
constexpr std::size_t largestChunk = 4096;

// The reason lands in the middle of a sentence, so callers pass it without a capital or a full
// stop.
[[noreturn]] void refuse(const std::string& reason) {
    throw MediaError::unsupported("This movie can't be written as an MP4 file: " + reason + ".");
}

std::uint32_t field32(std::uint64_t value, const char* what) {
    if (value > largestField) refuse(std::string(what) + " is too large");
    return static_cast<std::uint32_t>(value);
}

std::uint64_t checkedSum(std::uint64_t a, std::uint64_t b) {
    // Tested before adding, because an unsigned sum would wrap silently.
    if (a > std::numeric_limits<std::uint64_t>::max() - b) refuse("a duration is too long");
    return a + b;
}

// value × movie timescale ÷ track timescale, rounded down; 0 when the track has no timescale.
std::uint64_t toMovieUnits(std::uint64_t value, const Movie& movie, const Track& track) {
    if (track.timescale == 0) return 0;
    // A 64-bit value times a 32-bit timescale can need 96 bits. 90000 units at 30000 per second
    // become 1800 in a movie of 600.
    const unsigned __int128 scaled = static_cast<unsigned __int128>(value) * movie.timescale / track.timescale;
    if (scaled > std::numeric_limits<std::uint64_t>::max()) refuse("a duration is too long");
    return static_cast<std::uint64_t>(scaled);
}

// A negative media start without a delay counts as no edit. With a delay it passes here, and
// editList refuses it.
bool hasEdit(const Track& track) { return track.mediaStart > 0 || track.startDelay != 0; }

// When the last sample stops being shown, in media time: later than the decoding end when pictures are
// reordered.
std::uint64_t presentationEnd(const Track& track) {
    std::int64_t end = 0;
    std::uint64_t decoded = 0;
    for (const Sample& sample : track.samples) {
        decoded += sample.duration;
        // Each sample ends at its decoding end plus its offset. Three samples of 10 with offsets
        // 10, 20 and 0 end at 20, 40 and 30, so the result is 40 although decoding ends at 30.
        // Starting from 0 keeps the result from going negative before the cast.
        end = std::max(end, static_cast<std::int64_t>(decoded) + sample.compositionOffset);
    }
    return static_cast<std::uint64_t>(end);
}

// What the edit shows: the track from its media start to the end of its presentation, in movie units.
std::uint64_t editedDuration(const Track& track, const Movie& movie) {
    const std::uint64_t end = presentationEnd(track);
    const auto start = static_cast<std::uint64_t>(std::max<std::int64_t>(track.mediaStart, 0));
    // An edit that starts at or after the end shows nothing; the test keeps the unsigned
    // subtraction from wrapping.
    return toMovieUnits(start < end ? end - start : 0, movie, track);
}

// How long the track plays in the movie: the sum of its edits, or all of its samples without an edit.
std::uint64_t presentedDuration(const Track& track, const Movie& movie) {
    if (!hasEdit(track)) return toMovieUnits(track.duration(), movie, track);
    // The start delay is already in movie units, so only the media part is converted.
    return checkedSum(editedDuration(track, movie), track.startDelay);
}

std::uint32_t fixed16(double value, const char* what) {
    // Written as a negated range test so that NaN, which fails both comparisons, is refused too.
    // The upper bound keeps the 16.16 result within 32 bits: 1.5 becomes 98304.
    if (!(value >= 0 && value < 65536)) refuse(std::string(what) + " is out of range");
    return static_cast<std::uint32_t>(value * 65536);
}

void matrix(BoxWriter& out, const std::array<std::int32_t, 9>& values) {
    for (const std::int32_t value : values) out.u32(static_cast<std::uint32_t>(value));
}

TrackPresentation presentationOf(const Track& track) {
    if (track.presentation) return *track.presentation;
    TrackPresentation usual;
    // 0x0100 is full volume in 8.8 fixed point; tracks without sound get 0.
    usual.volume = track.kind == Track::Kind::audio ? 0x0100 : 0;
    return usual;
}

void trackHeader(const Track& track, const Movie& movie, BoxWriter& out) {
    const TrackPresentation look = presentationOf(track);
    const std::uint32_t width = fixed16(track.width, "a picture width");
    const std::uint32_t height = fixed16(track.height, "a picture height");
    // Version 1 of the box gives times and duration 64 bits. The fields have no names in the file,
    // so their order and widths here are the format itself.
    out.fullBox("tkhd", 1, look.flags, [&](BoxWriter& b) {
        b.u64(movie.creationTime);
        // The modification time repeats the creation time.
        b.u64(movie.creationTime);
        b.u32(track.trackID);
        b.u32(0);
        // Measured in the movie's timescale with edits counted, unlike the media header's
        // duration.
        b.u64(presentedDuration(track, movie));
        b.zeros(8);
        b.u16(static_cast<std::uint16_t>(look.layer));
        b.u16(static_cast<std::uint16_t>(look.alternateGroup));
        b.u16(look.volume);
        b.u16(0);
        matrix(b, look.matrix);
        b.u32(width);
        b.u32(height);
    });
}

// Writes up to two edits: an empty one that holds the track back by its start delay, then one that
// plays from the media start. Without either, the box is left out and the track plays whole from
// the beginning.
void editList(const Track& track, const Movie& movie, BoxWriter& out) {
    if (!hasEdit(track)) return;
    if (track.mediaStart < 0) refuse("an edit starts before its media");
    out.box("edts", [&](BoxWriter& edts) {
        edts.fullBox("elst", 1, 0, [&](BoxWriter& b) {
            // This count has to match the entries written below it.
            b.u32(track.startDelay != 0 ? 2 : 1);
            if (track.startDelay != 0) {
                b.u64(track.startDelay);
                // A media time of -1 marks an edit that shows nothing.
                b.u64(static_cast<std::uint64_t>(-1));
                b.u16(1);
                b.u16(0);
            }
            b.u64(editedDuration(track, movie));
            b.u64(static_cast<std::uint64_t>(track.mediaStart));
            // The playback rate, 1.0, as a whole part and a fraction.
            b.u16(1);
            b.u16(0);
        });
    });
}

void handler(const Track& track, BoxWriter& out) {
    FourCC type = track.handler;
    std::string_view name = "DataHandler";
    if (track.kind == Track::Kind::video) {
        type = FourCC("vide");
        name = "VideoHandler";
    } else if (track.kind == Track::Kind::audio) {
        type = FourCC("soun");
        name = "SoundHandler";
    } else if (type == FourCC("????")) {
        type = FourCC("meta");
    }
    out.fullBox("hdlr", 0, 0, [&](BoxWriter& b) {
        b.u32(0);
        b.fourCC(type);
        b.zeros(12);
        b.bytes({reinterpret_cast<const std::uint8_t*>(name.data()), name.size()});
        // The name's bytes carry no terminator, so it is added here.
        b.u8(0);
    });
}

void mediaInformationHeader(const Track& track, BoxWriter& out) {
    switch (track.kind) {
    case Track::Kind::video:
        out.fullBox("vmhd", 0, 1, [](BoxWriter& b) { b.u64(0); }); // graphics mode, colour
        return;
    case Track::Kind::audio:
        out.fullBox("smhd", 0, 0, [](BoxWriter& b) { b.u32(0); }); // balance, reserved
        return;
    case Track::Kind::other:
        // The stored box already includes its header, so it is copied as it is. Without one, the
        // null media header stands in.
        if (track.mediaHeader) out.bytes(*track.mediaHeader);
        else out.fullBox("nmhd", 0, 0, [](BoxWriter&) {});
        return;
    }
}

void dataInformation(BoxWriter& out) {
    out.box("dinf", [](BoxWriter& dinf) {
        dinf.fullBox("dref", 0, 0, [](BoxWriter& dref) {
            dref.u32(1);
            // Flag 1 says the media lies in this same file, so no location follows.
            dref.fullBox("url ", 0, 1, [](BoxWriter&) {});
        });
    });
}

struct Run {
    std::uint32_t count;
    std::uint32_t value;
};

// Collapses neighbouring equal values: durations 10, 10, 20 become two of 10 and one of 20. Equal
// values further apart stay separate runs, because the table follows sample order. Negative
// offsets keep their bits through the cast.
template <typename Value>
std::vector<Run> runsOf(const std::vector<Sample>& samples, Value value) {
    std::vector<Run> runs;
    for (const Sample& sample : samples) {
        const auto v = static_cast<std::uint32_t>(value(sample));
        if (!runs.empty() && runs.back().value == v) ++runs.back().count;
        else runs.push_back({1, v});
    }
    return runs;
}

void runTable(FourCC type, std::uint8_t version, const std::vector<Run>& runs, BoxWriter& out) {
    out.fullBox(type, version, 0, [&](BoxWriter& b) {
        b.u32(static_cast<std::uint32_t>(runs.size()));
        for (const Run& run : runs) {
            b.u32(run.count);
            b.u32(run.value);
        }
    });
}

struct Chunk {
    std::uint64_t offset;
    std::uint32_t samples;
};

// Groups samples that lie end to end in the file, since a chunk stores only its first offset and
// readers find the rest by adding sizes. A gap or a full chunk starts a new one: 10000 adjoining
// samples give chunks of 4096, 4096 and 1808. The sample offsets must already be those of the file
// being written.
std::vector<Chunk> chunksOf(const std::vector<Sample>& samples) {
    std::vector<Chunk> chunks;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const bool follows = i > 0 && samples[i - 1].offset + samples[i - 1].size == samples[i].offset;
        if (follows && chunks.back().samples < largestChunk) ++chunks.back().samples;
        else chunks.push_back({samples[i].offset, 1});
    }
    return chunks;
}

void sampleTable(const Track& track, BoxWriter& out) {
    // Players refuse a whole file over one description box without an entry.
    if (track.sampleEntry.empty()) refuse("a track has no sample description");
    const std::vector<Sample>& samples = track.samples;
    // Checked once for the whole table: runs, sync samples and chunks can't outnumber the samples,
    // so the plain casts below can't lose bits.
    const std::uint32_t count = field32(samples.size(), "a track's sample count");
    out.box("stbl", [&](BoxWriter& stbl) {
        stbl.fullBox("stsd", 0, 0, [&](BoxWriter& b) {
            b.u32(1);
            b.bytes(track.sampleEntry);
        });
        runTable("stts", 0, runsOf(samples, [](const Sample& s) { return s.duration; }), stbl);
        const bool offsets = std::any_of(samples.begin(), samples.end(),
                                         [](const Sample& s) { return s.compositionOffset != 0; });
        // Version 1 stores signed offsets. The table is left out when they are zero throughout,
        // which readers assume without it.
        if (offsets) runTable("ctts", 1, runsOf(samples, [](const Sample& s) { return s.compositionOffset; }), stbl);
        const bool someNotSync = std::any_of(samples.begin(), samples.end(), [](const Sample& s) { return !s.isSync; });
        // Without this table readers take each sample as a sync sample, so it is needed only when
        // some video sample isn't. Sample numbers in it start at 1.
        if (track.kind == Track::Kind::video && someNotSync) {
            stbl.fullBox("stss", 0, 0, [&](BoxWriter& b) {
                const auto syncCount = std::count_if(samples.begin(), samples.end(), [](const Sample& s) { return s.isSync; });
                b.u32(static_cast<std::uint32_t>(syncCount));
                for (std::size_t i = 0; i < samples.size(); ++i)
                    if (samples[i].isSync) b.u32(static_cast<std::uint32_t>(i + 1));
            });
        }
        const std::vector<Chunk> chunks = chunksOf(samples);
        // An entry is written only where the samples per chunk change, and it holds until the next
        // entry. Chunks of 4096, 4096 and 1808 give (1, 4096) and (3, 1808), with chunks numbered
        // from 1.
        stbl.fullBox("stsc", 0, 0, [&](BoxWriter& b) {
            std::vector<std::pair<std::uint32_t, std::uint32_t>> entries;
            for (std::size_t i = 0; i < chunks.size(); ++i)
                if (entries.empty() || entries.back().second != chunks[i].samples)
                    entries.emplace_back(static_cast<std::uint32_t>(i + 1), chunks[i].samples);
            b.u32(static_cast<std::uint32_t>(entries.size()));
            for (const auto& [first, perChunk] : entries) {
                b.u32(first);
                b.u32(perChunk);
                // Refers to the single sample description written in stsd.
                b.u32(1);
            }
        });
        stbl.fullBox("stsz", 0, 0, [&](BoxWriter& b) {
            const bool fixed = !samples.empty() && std::all_of(samples.begin(), samples.end(), [&](const Sample& s) {
                return s.size == samples.front().size;
            });
            // A size shared by the samples is stored once and the list is dropped. When sizes
            // differ the field is 0 and the list follows.
            b.u32(fixed ? samples.front().size : 0);
            b.u32(count);
            if (!fixed)
                for (const Sample& sample : samples) b.u32(sample.size);
        });
        // 64-bit offsets let the media run past 4 GiB.
        stbl.fullBox("co64", 0, 0, [&](BoxWriter& b) {
            b.u32(static_cast<std::uint32_t>(chunks.size()));
            for (const Chunk& chunk : chunks) b.u64(chunk.offset);
        });
    });
}

void trak(const Track& track, const Movie& movie, BoxWriter& out) {
    out.box("trak", [&](BoxWriter& trak) {
        trackHeader(track, movie, trak);
        editList(track, movie, trak);
        trak.box("mdia", [&](BoxWriter& mdia) {
            mdia.fullBox("mdhd", 1, 0, [&](BoxWriter& b) {
                b.u64(movie.creationTime);
                b.u64(movie.creationTime);
                b.u32(track.timescale);
                // Counts the samples alone, in the track's timescale; edits play no part here.
                b.u64(track.duration());
                b.u16(track.language);
                b.u16(0);
            });
            handler(track, mdia);
            mdia.box("minf", [&](BoxWriter& minf) {
                mediaInformationHeader(track, minf);
                dataInformation(minf);
                sampleTable(track, minf);
            });
        });
    });
}

} // namespace

// Goes over the tracks before writing, because the movie header comes first and needs the longest
// presented duration and the highest track ID.
ByteKit::Bytes moov(const Movie& movie) {
    std::uint64_t duration = 0;
    std::uint32_t largestID = 0;
    for (const Track& track : movie.tracks) {
        duration = std::max(duration, presentedDuration(track, movie));
        largestID = std::max(largestID, track.trackID);
    }
    // The header stores the next free ID, one above the highest, which would wrap to 0 here.
    if (largestID == std::numeric_limits<std::uint32_t>::max()) refuse("a track ID is too large");

    BoxWriter out;
    out.box("moov", [&](BoxWriter& moov) {
        moov.fullBox("mvhd", 1, 0, [&](BoxWriter& b) {
            b.u64(movie.creationTime);
            b.u64(movie.creationTime);
            b.u32(movie.timescale);
            b.u64(duration);
            // The preferred rate and, below it, the volume: both 1.0, in 16.16 and 8.8 fixed
            // point.
            b.u32(0x00010000);
            b.u16(0x0100);
            b.zeros(10);
            matrix(b, TrackPresentation::unityMatrix);
            b.zeros(24);
            b.u32(largestID + 1);
        });
        for (const Track& track : movie.tracks) trak(track, movie, moov);
        if (movie.userData) moov.bytes(*movie.userData);
    });
    if (out.data.size() > largestField) refuse("its index is too large");
    // A member isn't moved implicitly on return; without std::move the whole index would be
    // copied.
    return std::move(out.data);
}

} // namespace MediaKit::MovieWriter
