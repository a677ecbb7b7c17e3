#pragma once

#include "ByteKit/Bytes.h"
#include "MediaKit/Box.h"
#include "MediaKit/BoxReader.h"
#include "MediaKit/FourCC.h"
#include "MediaKit/Movie.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace MediaKit {

// A track's sample tables as stored in its sample table box, before expansion into samples.
struct SampleTables {
    struct Run {
        std::uint32_t count = 0;
        std::uint32_t value = 0; // a duration, or a composition offset's 32 bits
    };
    struct ChunkRun {
        std::uint32_t firstChunk = 0; // 1-based
        std::uint32_t samplesPerChunk = 0;
    };

    FourCC codec{"????"};
    ByteKit::Bytes sampleEntry;
    std::vector<Run> durations;
    std::vector<Run> compositionOffsets;
    std::optional<std::vector<std::uint32_t>> syncSamples; // 1-based numbers; none: every sample is sync
    std::vector<ChunkRun> chunkRuns;
    std::uint64_t sampleCount = 0;
    std::uint32_t fixedSampleSize = 0;    // when not 0, every sample has this size
    std::vector<std::uint32_t> sampleSizes; // otherwise one per sample
    std::vector<std::uint64_t> chunkOffsets;

    // Reads the tables of a sample table box, each only as far as its box reaches.
    static SampleTables read(const Box& stbl, const BoxReader& reader);

    // The samples the tables describe: sizes set the count, chunks place them, durations and composition
    // offsets are padded or cut. Throws MediaError::malformed when that would be more than `limit` samples
    // or a sample would end past the largest offset.
    std::vector<Sample> expand(std::uint64_t limit) const;
};

} // namespace MediaKit
