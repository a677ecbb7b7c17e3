// Reads the input as the payload of a sample table box and expands its tables into samples.

#include "ByteKit/MemorySource.h"
#include "MediaKit/BoxWriter.h"
#include "MediaKit/MediaError.h"
#include "MediaKit/SampleTables.h"

#include <limits>
#include <memory>

// The input is wrapped in an stbl header so that the table reader meets it as a box, and the
// expanded samples are checked for count and range. Tables it rejects with a MediaError end the
// run normally.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr std::uint64_t limit = 1 << 20;
    ByteKit::Bytes stbl = MediaKit::BoxWriter::header("stbl", size);
    stbl.insert(stbl.end(), data, data + size);
    const MediaKit::BoxReader reader(std::make_shared<ByteKit::MemorySource>(std::move(stbl)));
    try {
        // The dereference relies on the header written above, which puts a box at offset 0.
        const MediaKit::SampleTables tables = MediaKit::SampleTables::read(*reader.box(0), reader);
        const std::vector<MediaKit::Sample> samples = tables.expand(limit);
        if (samples.size() > limit || samples.size() > tables.sampleCount) __builtin_trap();
        // Offset plus size must not wrap: with a size of 10, an offset of max - 10 passes and max
        // - 9 traps.
        for (const MediaKit::Sample& sample : samples)
            if (sample.offset > std::numeric_limits<std::uint64_t>::max() - sample.size) __builtin_trap();
    } catch (const MediaKit::MediaError&) {
    }
    return 0;
}
