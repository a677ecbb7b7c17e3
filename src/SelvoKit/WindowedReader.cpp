/*
 * Serves small sequential reads from a 64 KiB window over a byte source. `read` takes what the
 * window holds, then either refills it at the current position or bypasses it for a large
 * remainder. An exception from the source becomes a flag that stops this and later reads, even
 * after a seek.
 */
#include "SelvoKit/WindowedReader.h"

#include <algorithm>
#include <cstring>

namespace SelvoKit {
namespace {

constexpr std::size_t windowSize = 64 * 1024;

} // namespace

WindowedReader::WindowedReader(const ByteKit::ByteSource& byteSource)
    : source(byteSource), length(byteSource.size()) {}

bool WindowedReader::loadWindowAt(std::uint64_t offset) {
    try {
        window = source.read(offset, windowSize);
    } catch (...) {
        readFailed = true;
        window.clear();
    }
    windowStart = offset;
    return !window.empty();
}

std::size_t WindowedReader::read(std::uint8_t* target, std::size_t count) {
    std::size_t copied = 0;
    while (copied < count && at < length && !readFailed) {
        const bool inWindow = at >= windowStart && at < windowStart + window.size();
        // With a window at 0 and the position at 65000, a read of 100000 bytes first copies 536
        // from the window, then fetches the other 99464 directly.
        if (!inWindow && count - copied >= windowSize) {
            ByteKit::Bytes bytes;
            try {
                bytes = source.read(at, count - copied);
            } catch (...) {
                readFailed = true;
                break;
            }
            // A short read just goes round the loop again; an empty one must end it, or it would
            // never finish.
            if (bytes.empty()) break;
            std::memcpy(target + copied, bytes.data(), bytes.size());
            copied += bytes.size();
            at += bytes.size();
            continue;
        }
        if (!inWindow && !loadWindowAt(at)) break;
        const std::size_t offset = static_cast<std::size_t>(at - windowStart);
        const std::size_t n = std::min(count - copied, window.size() - offset);
        std::memcpy(target + copied, window.data() + offset, n);
        copied += n;
        at += n;
    }
    return copied;
}

} // namespace SelvoKit
