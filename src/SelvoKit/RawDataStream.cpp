#include "SelvoKit/RawDataStream.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace SelvoKit {
namespace {

constexpr std::size_t windowSize = 64 * 1024;

} // namespace

RawDataStream::RawDataStream(const ByteKit::ByteSource& byteSource)
    : source(byteSource), length(byteSource.size()) {}

bool RawDataStream::loadWindowAt(std::uint64_t offset) {
    try {
        window = source.read(offset, windowSize);
    } catch (...) {
        readFailed = true;
        window.clear();
    }
    windowStart = offset;
    return !window.empty();
}

std::size_t RawDataStream::copyOut(std::uint8_t* target, std::size_t count) {
    std::size_t copied = 0;
    while (copied < count && position < length && !readFailed) {
        const bool inWindow = position >= windowStart && position < windowStart + window.size();
        if (!inWindow) {
            const std::size_t remaining = count - copied;
            if (remaining >= windowSize) {
                // Large reads go straight to the source.
                ByteKit::Bytes bytes;
                try {
                    bytes = source.read(position, remaining);
                } catch (...) {
                    readFailed = true;
                    break;
                }
                if (bytes.empty()) break;
                std::memcpy(target + copied, bytes.data(), bytes.size());
                copied += bytes.size();
                position += bytes.size();
                continue;
            }
            if (!loadWindowAt(position)) break;
        }
        const std::size_t at = static_cast<std::size_t>(position - windowStart);
        const std::size_t n = std::min(count - copied, window.size() - at);
        std::memcpy(target + copied, window.data() + at, n);
        copied += n;
        position += n;
    }
    return copied;
}

int RawDataStream::read(void* buffer, size_t size, size_t count) {
    if (size == 0 || count == 0) return 0;
    const std::size_t wanted = count > SIZE_MAX / size ? SIZE_MAX : size * count;
    const std::size_t copied = copyOut(static_cast<std::uint8_t*>(buffer), wanted);
    return static_cast<int>(std::min<std::size_t>(copied / size, INT32_MAX));
}

int RawDataStream::seek(INT64 offset, int whence) {
    INT64 base = 0;
    if (whence == SEEK_CUR) base = static_cast<INT64>(position);
    if (whence == SEEK_END) base = static_cast<INT64>(length);
    INT64 target = 0;
    if (__builtin_add_overflow(base, offset, &target)) target = offset < 0 ? 0 : static_cast<INT64>(length);
    position = static_cast<std::uint64_t>(std::clamp<INT64>(target, 0, static_cast<INT64>(length)));
    return 0;
}

int RawDataStream::get_char() {
    std::uint8_t byte = 0;
    return copyOut(&byte, 1) == 1 ? byte : -1;
}

char* RawDataStream::gets(char* text, int capacity) {
    if (capacity <= 0) return nullptr;
    int used = 0;
    while (used < capacity - 1) {
        const int c = get_char();
        if (c < 0) break;
        text[used++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    text[used] = '\0';
    return used == 0 ? nullptr : text;
}

int RawDataStream::scanf_one(const char* format, void* value) {
    // LibRaw only scans single numbers ("%d", "%f"); a short look-ahead holds any of them.
    char text[64] = {};
    const std::uint64_t start = position;
    copyOut(reinterpret_cast<std::uint8_t*>(text), sizeof text - 1);
    const std::string withCount = std::string(format) + "%n";
    int consumed = 0;
    const int result = std::sscanf(text, withCount.c_str(), value, &consumed);
    position = start + (result > 0 ? static_cast<std::uint64_t>(consumed) : 0);
    return result;
}

int RawDataStream::lock() {
    access.lock();
    return 1;
}

void RawDataStream::unlock() { access.unlock(); }

} // namespace SelvoKit
