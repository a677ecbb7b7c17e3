/*
 * Measures the peak memory of a piece of work in one of two ways, picked at compile time. Under
 * AddressSanitizer, allocation hooks keep a running total and its peak in process-wide counters;
 * otherwise Linux's /proc gives the resident set before the work and its highest mark afterwards.
 * Both see the whole process, so other threads count too and measurements must not overlap. If the
 * setup fails, the result is absent and the work has not been run.
 */
#include "MemoryRise.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's allocator interface (g++ ships no header for it).
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*, std::size_t),
                                              void (*onFree)(const volatile void*));
std::size_t __sanitizer_get_allocated_size(const volatile void* pointer);
}
#endif

namespace {

#if defined(__SANITIZE_ADDRESS__)

std::atomic<long long> live{0};
std::atomic<long long> peak{0};

void onAllocation(const volatile void*, std::size_t size) {
    const long long now = live += static_cast<long long>(size);
    // A failed exchange reloads seen, so the loop ends once this value is stored or another thread
    // has stored one at least as high.
    for (long long seen = peak; now > seen && !peak.compare_exchange_weak(seen, now);) {
    }
}

void onRelease(const volatile void* pointer) {
    live -= static_cast<long long>(__sanitizer_get_allocated_size(pointer));
}

std::optional<std::size_t> measure(const std::function<void()>& work) {
    // Being static, the hooks are installed once, however often measurements are taken.
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(onAllocation, onRelease) != 0;
    if (!installed) return std::nullopt;
    // Freeing blocks from before this point can take the total below zero, which hides later
    // growth by that amount.
    live = 0;
    peak = 0;
    work();
    return static_cast<std::size_t>(std::max(0LL, peak.load()));
}

#else

long statusKilobytes(const std::string& field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        // The colon prevents a match on a longer field name. std::stol skips the blanks and stops
        // at the unit, so "VmRSS:  5120 kB" gives 5120.
        if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
    }
    return -1;
}

std::optional<std::size_t> measure(const std::function<void()>& work) {
    if (!std::ofstream("/proc/self/clear_refs").write("5", 1)) return std::nullopt; // resets the high-water mark
    const long before = statusKilobytes("VmRSS");
    work();
    const long highest = statusKilobytes("VmHWM");
    if (before < 0 || highest < 0) return std::nullopt;
    return static_cast<std::size_t>(std::max(0L, highest - before)) * 1024;
}

#endif

} // namespace

std::optional<std::size_t> memoryRise(const std::function<void()>& work) { return measure(work); }
