#pragma once

#include "ByteKit/ByteSource.h"

#include <libraw.h>

#include <cstdint>
#include <mutex>

namespace SelvoKit {

// LibRaw's input over a byte source: positional reads through a small window, never a memory map, so a
// card pulled mid-decode ends in a read failure instead of a crash. A failed read ends the stream as if the
// file stopped there (LibRaw may read from OpenMP threads, where an exception cannot be thrown); `failed()`
// tells afterwards whether that happened, so a result decoded from a short stream can be thrown away.
class RawDataStream final : public LibRaw_abstract_datastream {
public:
    explicit RawDataStream(const ByteKit::ByteSource& source);

    bool failed() const { return readFailed; }

    int valid() override { return 1; }
    int read(void* buffer, size_t size, size_t count) override;
    int seek(INT64 offset, int whence) override;
    INT64 tell() override { return static_cast<INT64>(position); }
    INT64 size() override { return static_cast<INT64>(length); }
    int get_char() override;
    char* gets(char* text, int capacity) override;
    int scanf_one(const char* format, void* value) override;
    int eof() override { return position >= length ? 1 : 0; }
    void* make_jas_stream() override { return nullptr; }
    int lock() override;
    void unlock() override;

private:
    // Copies up to `count` bytes at the current position, advancing it; returns how many were copied.
    std::size_t copyOut(std::uint8_t* target, std::size_t count);
    bool loadWindowAt(std::uint64_t offset);

    const ByteKit::ByteSource& source;
    const std::uint64_t length;
    std::uint64_t position = 0;
    ByteKit::Bytes window;
    std::uint64_t windowStart = 0;
    bool readFailed = false;
    std::mutex access;
};

} // namespace SelvoKit
