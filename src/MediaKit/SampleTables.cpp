/*
 * Turns the child boxes of a sample table box into plain tables, then into a list of samples with
 * offset, size, timing and sync flag. Reading cuts each entry list to what its payload holds, and
 * then adjusts sound that is counted in frames of size 1, which needs several tables at once.
 * Expansion walks the chunks in order and advances one cursor per table alongside, so samples have
 * to be produced strictly in sequence. The number of samples is settled and checked against the
 * limit before memory is reserved for them.
 */
#include "MediaKit/SampleTables.h"

#include "MediaKit/BigEndian.h"
#include "MediaKit/MediaError.h"
#include "MediaKit/PCMAudio.h"

#include <algorithm>
#include <limits>
#include <span>

namespace MediaKit {
namespace {

using Bytes = std::span<const std::uint8_t>;

// The entries that lie wholly inside the payload, at most the count stored at `countAt`.
std::size_t entriesInside(Bytes payload, std::size_t countAt, std::size_t firstAt, std::size_t entrySize) {
    // Keeps the subtraction below from wrapping, and ensures the count field can be read. With a
    // 30-byte payload, entries of 8 bytes from offset 8 and a stored count of 5, (30 - 8) / 8 = 2
    // entries are used.
    if (payload.size() < firstAt) return 0;
    const std::uint64_t fit = (payload.size() - firstAt) / entrySize;
    return static_cast<std::size_t>(std::min<std::uint64_t>(be32(payload, countAt), fit));
}

// Durations and composition offsets share this layout: a count and a value, four bytes each.
std::vector<SampleTables::Run> runs(Bytes payload) {
    std::vector<SampleTables::Run> result(entriesInside(payload, 4, 8, 8));
    for (std::size_t i = 0; i < result.size(); ++i)
        result[i] = {be32(payload, 8 + 8 * i), be32(payload, 12 + 8 * i)};
    return result;
}

std::vector<std::uint32_t> numbers(Bytes payload) {
    std::vector<std::uint32_t> result(entriesInside(payload, 4, 8, 4));
    for (std::size_t i = 0; i < result.size(); ++i) result[i] = be32(payload, 8 + 4 * i);
    return result;
}

// Entries are 12 bytes long, but only the first two fields are kept; the last four bytes are
// skipped.
std::vector<SampleTables::ChunkRun> readChunkRuns(Bytes payload) {
    std::vector<SampleTables::ChunkRun> result(entriesInside(payload, 4, 8, 12));
    for (std::size_t i = 0; i < result.size(); ++i)
        result[i] = {be32(payload, 8 + 12 * i), be32(payload, 12 + 12 * i)};
    return result;
}

std::vector<std::uint64_t> readChunkOffsets(Bytes payload, bool wide) {
    const std::size_t entrySize = wide ? 8 : 4;
    std::vector<std::uint64_t> result(entriesInside(payload, 4, 8, entrySize));
    for (std::size_t i = 0; i < result.size(); ++i)
        result[i] = wide ? be64(payload, 8 + 8 * i) : be32(payload, 8 + 4 * i);
    return result;
}

// Everything is reset first, so a second size box replaces the first and a short payload leaves no
// samples. A fixed size leaves no list to check the stored count against, so that count is taken
// as it stands and expand() bounds it by the chunks and the limit. Otherwise the count is the
// number of sizes really read, which expand() relies on when indexing them.
void readSizes(Bytes payload, SampleTables& tables) {
    tables.sampleSizes.clear();
    tables.fixedSampleSize = 0;
    tables.sampleCount = 0;
    if (payload.size() < 12) return;
    tables.fixedSampleSize = be32(payload, 4);
    if (tables.fixedSampleSize != 0) {
        tables.sampleCount = be32(payload, 8);
        return;
    }
    tables.sampleSizes.resize(entriesInside(payload, 8, 12, 4));
    for (std::size_t i = 0; i < tables.sampleSizes.size(); ++i) tables.sampleSizes[i] = be32(payload, 12 + 4 * i);
    tables.sampleCount = tables.sampleSizes.size();
}

// The first sample description entry, whatever its type: QuickTime names some sound codecs by codes that are
// not text ("ms\0\x11" for IMA ADPCM). Its size is cut to the description box, like a box's.
void readDescription(Bytes payload, SampleTables& tables) {
    constexpr std::size_t first = 8; // after the version, flags and entry count
    if (payload.size() < first) return;
    const std::optional<Box> entry = BoxReader::header(payload.subspan(first), first, payload.size() - first);
    if (!entry) return;
    tables.codec = entry->type;
    // `entry` was given its offset within the payload, so its end counts from the payload's start.
    // The copy includes the entry's own header.
    tables.sampleEntry.assign(payload.begin() + first, payload.begin() + static_cast<std::ptrdiff_t>(entry->end()));
}

// Compressed sound counted in frames becomes one sample a packet, when every chunk holds whole packets.
void countPackets(SampleTables& tables) {
    // With packets of 64 frames in 34 bytes, 6400 frames in chunks of 640 become 100 samples of 34
    // bytes, 10 a chunk, each lasting 64.
    const std::optional<SoundPacket> packet = constantPacket(tables.sampleEntry);
    if (!packet || packet->frames < 2 || tables.sampleCount % packet->frames != 0) return;
    const auto wholePackets = [&](const SampleTables::ChunkRun& run) { return run.samplesPerChunk % packet->frames == 0; };
    const auto framesLastOne = [](const SampleTables::Run& run) { return run.value == 1 || run.count == 0; };
    // All conditions are tested before anything is changed, so the tables are converted together
    // or left alone. Each frame must last 1, or a packet's duration would not equal its frame
    // count.
    if (!std::all_of(tables.chunkRuns.begin(), tables.chunkRuns.end(), wholePackets) ||
        !std::all_of(tables.durations.begin(), tables.durations.end(), framesLastOne))
        return;
    for (SampleTables::ChunkRun& run : tables.chunkRuns) run.samplesPerChunk /= packet->frames;
    tables.sampleCount /= packet->frames;
    tables.durations = {{static_cast<std::uint32_t>(tables.sampleCount), packet->frames}};
    tables.fixedSampleSize = packet->bytes;
}

// Walks run-length tables one sample at a time.
class RunCursor {
public:
    RunCursor(const std::vector<SampleTables::Run>& runs, std::uint32_t fallback) : runs(runs), last(fallback) {}

    // The value of the next sample; past the runs, `last` is what the caller pads with.
    std::optional<std::uint32_t> next() {
        // A loop, not a single step, so that runs with a count of 0 are passed over. Runs of {2,
        // 10}, {0, 5}, {1, 20} give 10, 10, 20 and then nothing, with 20 as the last value.
        while (index < runs.size() && used == runs[index].count) {
            ++index;
            used = 0;
        }
        if (index == runs.size()) return std::nullopt;
        ++used;
        last = runs[index].value;
        return last;
    }
    std::uint32_t lastValue() const { return last; }

private:
    const std::vector<SampleTables::Run>& runs;
    std::size_t index = 0;
    std::uint32_t used = 0;
    std::uint32_t last;
};

// Samples per chunk for chunks 1, 2, 3, … in turn: the last run in table order whose first chunk is at most
// the chunk's number; 1 when none is.
class ChunkRunCursor {
public:
    explicit ChunkRunCursor(const std::vector<SampleTables::ChunkRun>& runs) : runs(runs) {
        order.resize(runs.size());
        // Sorts positions instead of the runs, because the place in the table still decides which
        // run wins.
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return runs[a].firstChunk < runs[b].firstChunk; });
    }

    // Chunk numbers must not decrease between calls, since passed runs are not revisited. If the
    // table lists first chunks 1, 5, 3 with 10, 4, 8 samples, chunks 1 and 2 get 10, and chunks 3
    // onwards get 8: at chunk 5 the run with 4 stands earlier in the table.
    std::uint32_t samplesPerChunk(std::uint64_t chunkNumber) {
        while (next < order.size() && runs[order[next]].firstChunk <= chunkNumber) {
            best = best ? std::max(*best, order[next]) : order[next];
            ++next;
        }
        return best ? runs[*best].samplesPerChunk : 1;
    }

private:
    const std::vector<SampleTables::ChunkRun>& runs;
    std::vector<std::size_t> order;
    std::size_t next = 0;
    std::optional<std::size_t> best;
};

} // namespace

SampleTables SampleTables::read(const Box& stbl, const BoxReader& reader) {
    SampleTables tables;
    // The boxes may come in any order, so adjustments that combine them wait until after the loop.
    // A repeated table replaces the earlier one.
    for (const Box& child : reader.children(stbl)) {
        const ByteKit::Bytes bytes = reader.payload(child);
        const Bytes payload(bytes);
        const FourCC type = child.type;
        if (type == FourCC("stsd")) readDescription(payload, tables);
        else if (type == FourCC("stts")) tables.durations = runs(payload);
        else if (type == FourCC("ctts")) tables.compositionOffsets = runs(payload);
        else if (type == FourCC("stss")) tables.syncSamples = numbers(payload);
        else if (type == FourCC("stsc")) tables.chunkRuns = readChunkRuns(payload);
        else if (type == FourCC("stsz")) readSizes(payload, tables);
        else if (type == FourCC("stco")) tables.chunkOffsets = readChunkOffsets(payload, false);
        else if (type == FourCC("co64")) tables.chunkOffsets = readChunkOffsets(payload, true);
    }
    // QuickTime may count sound in frames, giving each the size 1.
    if (tables.fixedSampleSize == 1 && isUncompressedAudio(tables.codec))
        tables.fixedSampleSize = bytesPerFrame(tables.sampleEntry).value_or(1);
    else if (tables.fixedSampleSize == 1)
        countPackets(tables);
    return tables;
}

std::vector<Sample> SampleTables::expand(std::uint64_t limit) const {
    const std::uint64_t count = sampleCount;
    std::uint64_t places = 0;
    {
        ChunkRunCursor perChunk(chunkRuns);
        // Stops once there is room for all samples, which also keeps the sum from overflowing.
        for (std::uint64_t n = 1; n <= chunkOffsets.size() && places < count; ++n) places += perChunk.samplesPerChunk(n);
    }
    // 100 sizes but three chunks of 30 give 90 samples; the rest have no place in the file.
    const std::uint64_t total = std::min(count, places);
    if (total > limit) throw MediaError::malformed("its sample tables describe implausibly many samples");

    std::vector<std::uint32_t> sync;
    if (syncSamples) {
        sync = *syncSamples;
        // Sorted so that one forward pass can match them against rising sample numbers.
        std::sort(sync.begin(), sync.end());
    }
    auto nextSync = sync.begin();

    std::vector<Sample> samples;
    samples.reserve(static_cast<std::size_t>(total));
    RunCursor durationRuns(durations, 1);
    RunCursor offsetRuns(compositionOffsets, 0);
    ChunkRunCursor perChunk(chunkRuns);
    for (std::size_t chunk = 0; chunk < chunkOffsets.size() && samples.size() < total; ++chunk) {
        std::uint64_t offset = chunkOffsets[chunk];
        // Chunk numbers in the runs start at 1, the loop index at 0.
        const std::uint32_t inChunk = perChunk.samplesPerChunk(chunk + 1);
        for (std::uint32_t i = 0; i < inChunk && samples.size() < total; ++i) {
            const std::uint64_t number = samples.size() + 1;
            const std::uint32_t size = fixedSampleSize != 0 ? fixedSampleSize : sampleSizes[samples.size()];
            // Tested by subtraction, because offset + size could itself wrap round to a small
            // number.
            if (offset > std::numeric_limits<std::uint64_t>::max() - size)
                throw MediaError::malformed("a chunk offset is implausibly large");
            Sample sample{.offset = offset, .size = size};
            // Samples past the last run repeat its duration, or get 1 when there are no runs.
            sample.duration = durationRuns.next().value_or(durationRuns.lastValue());
            // The stored 32 bits are read as signed: 0xFFFFFFFE becomes -2.
            sample.compositionOffset = static_cast<std::int32_t>(offsetRuns.next().value_or(0));
            // Smaller entries are skipped first, so zeros and duplicates do no harm: 1, 1, 5 marks
            // samples 1 and 5. A table that is present but empty marks none.
            if (syncSamples) {
                while (nextSync != sync.end() && *nextSync < number) ++nextSync;
                sample.isSync = nextSync != sync.end() && *nextSync == number;
            }
            samples.push_back(sample);
            // Samples of one chunk lie directly after each other, so each starts where the one
            // before ended.
            offset += size;
        }
    }
    return samples;
}

} // namespace MediaKit
