// The embedded-preview search over files built to make it slow: a start of image hidden in every header
// segment of one long stream, before and after its start of scan. The time per byte must stay flat as the
// files grow.

#include "MediaKit/RAWPreview.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Application segments whose bodies hold 0xFF 0xD8, each followed by the next segment's 0xFF.
Bytes hidingStreams(std::size_t size, bool afterScan) {
    Bytes data{0xFF, 0xD8};
    if (afterScan) {
        const Bytes header{0xFF, 0xC0, 0x00, 0x0B, 0x08, 0x00, 0x10, 0x00, 0x10, 0x01, 0x01, 0x11, 0x00,
                           0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x3F, 0x00};
        data.insert(data.end(), header.begin(), header.end());
    }
    while (data.size() + 6 <= size) data.insert(data.end(), {0xFF, 0xE1, 0x00, 0x04, 0xFF, 0xD8});
    return data;
}

void hostileSearch(benchmark::State& state, bool afterScan) {
    const Bytes data = hidingStreams(static_cast<std::size_t>(state.range(0)), afterScan);
    for (auto _ : state) benchmark::DoNotOptimize(MediaKit::RAWPreview::candidates(data));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
}

} // namespace

BENCHMARK_CAPTURE(hostileSearch, inHeader, false)->RangeMultiplier(4)->Range(64 << 10, 4 << 20);
BENCHMARK_CAPTURE(hostileSearch, afterScan, true)->RangeMultiplier(4)->Range(64 << 10, 4 << 20);
