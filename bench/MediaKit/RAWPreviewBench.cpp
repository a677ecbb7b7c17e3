// The embedded-preview search over 12 MiB of camera-like data: a TIFF-like header, a thumbnail, a medium and a
// full-size JPEG preview, and 14-bit sensor samples for the rest. Target: at least 2 GB/s.

#include "MediaKit/RAWPreview.h"

#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t dataSize = 12 * 1024 * 1024;

// Smooth gradients and waves with a little noise, compressed at a camera's usual quality.
Bytes photoLikeJPEG(int width, int height, std::mt19937& random) {
    std::uniform_int_distribution<int> noise(-6, 6);
    Bytes rgb(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double wave = 40 * std::sin(x * 0.013) * std::cos(y * 0.021);
            for (int c = 0; c < 3; ++c) {
                // Each further channel climbs more steeply down the picture. The sum can near 60 +
                // 120 + 100 + 40 + 6 = 326 in the third channel, so without the clamp the cast to
                // a byte would go out of range.
                const double value = 60 + 120.0 * x / width + 50.0 * c * y / height + wave + noise(random);
                rgb[(static_cast<std::size_t>(y) * width + x) * 3 + c] =
                    static_cast<std::uint8_t>(std::clamp(value, 0.0, 255.0));
            }
        }
    }
    tjhandle handle = tjInitCompress();
    // A null buffer of size 0 lets TurboJPEG allocate the output itself, so it must go back
    // through tjFree once the bytes are copied.
    unsigned char* output = nullptr;
    unsigned long size = 0;
    if (tjCompress2(handle, rgb.data(), width, 0, height, TJPF_RGB, &output, &size, TJSAMP_422, 90, 0) != 0)
        throw std::runtime_error("JPEG encoding failed");
    Bytes jpeg(output, output + size);
    tjFree(output);
    tjDestroy(handle);
    return jpeg;
}

Bytes cameraLikeData() {
    // The fixed seed gives every run the same bytes, so timings can be compared.
    std::mt19937 random(42);
    Bytes data{'I', 'I', 42, 0, 8, 0, 0, 0};
    // The mask in the loop below keeps the filler at 63 or less, so no 0xFF there can start a
    // false JPEG marker ahead of the previews.
    std::uniform_int_distribution<int> byte(0, 255);
    while (data.size() < 4096) data.push_back(static_cast<std::uint8_t>(byte(random) & 0x3F));
    for (const auto& [width, height] : {std::pair{160, 120}, {1616, 1080}, {6000, 4000}}) {
        const Bytes jpeg = photoLikeJPEG(width, height, random);
        data.insert(data.end(), jpeg.begin(), jpeg.end());
    }
    // Without this check the resize at the end would silently cut off the last preview.
    if (data.size() >= dataSize) throw std::runtime_error("previews fill the whole buffer");
    std::normal_distribution<double> sample(0, 400);
    for (std::size_t i = 0; data.size() < dataSize; ++i) { // little-endian 14-bit samples
        const double level = 3000 + 2500 * std::sin(static_cast<double>(i) * 1e-4) + sample(random);
        // The upper limit keeps the high byte at 0x3F or less, so a low byte of 0xFF is never
        // followed by 0xD8 and the samples hold no false start of image. 3000 is 0x0BB8 and is
        // stored as B8 0B.
        const auto value = static_cast<std::uint16_t>(std::clamp(level, 0.0, 16383.0));
        data.push_back(static_cast<std::uint8_t>(value));
        data.push_back(static_cast<std::uint8_t>(value >> 8));
    }
    // Samples add two bytes at a time, so an odd length after the previews ends one byte over;
    // this drops that byte.
    data.resize(dataSize);
    return data;
}

void candidateSearch(benchmark::State& state) {
    const Bytes data = cameraLikeData();
    std::size_t found = 0;
    for (auto _ : state) {
        const auto candidates = MediaKit::RAWPreview::candidates(data);
        found = candidates.size();
        benchmark::DoNotOptimize(candidates.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
    state.counters["pictures"] = static_cast<double>(found);
    // The rate multiplies the bytes of one search by the iterations and divides by the time, in
    // units of 10^9 bytes: 12 MiB count as about 0.0126 GB.
    state.counters["GB/s"] = benchmark::Counter(static_cast<double>(data.size()) / 1e9,
                                                benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(candidateSearch)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
