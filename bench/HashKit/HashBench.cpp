// XXH64 against libxxhash in the same run, and MD5 / SHA-256 for comparison with `openssl speed -evp`.
// Every run also counts the allocations per hash (MD5 and SHA-256 make their contexts; XXH64 must show 0).

#include "HashKit/CryptoHasher.h"
#include "HashKit/XXH64.h"

#include <benchmark/benchmark.h>
#include <xxhash.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

namespace {

// Raised by the replaced operator new below for the whole program, the hash library included;
// memory taken straight from malloc is not counted. Atomic because any thread may allocate.
std::atomic<std::size_t> allocations{0};

std::vector<std::uint8_t> input(std::size_t n) {
    std::vector<std::uint8_t> bytes(n);
    // The product is formed before the shift, so each byte is bits 13 to 20 of it: i = 1 gives
    // 2654435761 >> 13 = 324027, whose low byte is 187.
    for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>(i * 2654435761u >> 13);
    return bytes;
}

constexpr std::size_t totalBytes = 1 << 20;

template <typename Feed>
void run(benchmark::State& state, Feed&& feed) {
    const auto data = input(totalBytes);
    const auto chunk = static_cast<std::size_t>(state.range(0));
    std::size_t allocated = 0;
    for (auto _ : state) {
        // The counter is read right around the call, so what the benchmark library allocates
        // between iterations stays out of the sum.
        const std::size_t before = allocations.load();
        feed(std::span<const std::uint8_t>(data), chunk);
        allocated += allocations.load() - before;
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * totalBytes));
    // kAvgIterations divides the sum by the iterations, which makes it allocations per hash of the
    // full 1 MiB.
    state.counters["allocations"] = benchmark::Counter(static_cast<double>(allocated), benchmark::Counter::kAvgIterations);
}

void chunks(std::span<const std::uint8_t> data, std::size_t chunk, auto&& update) {
    // The last piece is cut to what is left; chunk must not be 0, or `at` would never advance.
    for (std::size_t at = 0; at < data.size(); at += chunk) update(data.subspan(at, std::min(chunk, data.size() - at)));
}

void ourXXH64(benchmark::State& state) {
    HashKit::XXH64 hasher(0);
    run(state, [&](std::span<const std::uint8_t> data, std::size_t chunk) {
        hasher = HashKit::XXH64(0);
        chunks(data, chunk, [&](auto piece) { hasher.update(piece); });
        benchmark::DoNotOptimize(hasher.value());
    });
}

void libxxhashXXH64(benchmark::State& state) {
    XXH64_state_t* lib = XXH64_createState();
    run(state, [&](std::span<const std::uint8_t> data, std::size_t chunk) {
        XXH64_reset(lib, 0);
        chunks(data, chunk, [&](auto piece) { XXH64_update(lib, piece.data(), piece.size()); });
        benchmark::DoNotOptimize(XXH64_digest(lib));
    });
    XXH64_freeState(lib);
}

void cryptoHasher(benchmark::State& state, HashKit::CryptoHasher (*make)()) {
    run(state, [&](std::span<const std::uint8_t> data, std::size_t chunk) {
        // Made inside the measured call, so the time and allocations of making the hasher count
        // towards each hash.
        auto hasher = make();
        chunks(data, chunk, [&](auto piece) { hasher.update(piece); });
        benchmark::DoNotOptimize(hasher.finalize());
    });
}

} // namespace

void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would look like a failure here, so an empty request asks
    // for one byte.
    if (void* memory = std::malloc(size ? size : 1)) return memory;
    throw std::bad_alloc();
}
// Memory from the counting operator new above comes from malloc.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }

// The argument is the chunk size: the whole 1 MiB in one update, then 64 KiB in 16 updates.
BENCHMARK(ourXXH64)->Arg(totalBytes)->Arg(64 << 10);
BENCHMARK(libxxhashXXH64)->Arg(totalBytes)->Arg(64 << 10);
BENCHMARK_CAPTURE(cryptoHasher, md5, &HashKit::CryptoHasher::md5)->Arg(16 << 10);
BENCHMARK_CAPTURE(cryptoHasher, sha256, &HashKit::CryptoHasher::sha256)->Arg(16 << 10);

BENCHMARK_MAIN();
