#pragma once

#include "ByteKit/ByteSource.h"
#include "SelvoKit/WindowedReader.h"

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

    bool failed() const { return reader.failed(); }

    int valid() override { return 1; }
    int read(void* buffer, size_t size, size_t count) override;
    int seek(INT64 offset, int whence) override;
    INT64 tell() override { return static_cast<INT64>(reader.position()); }
    INT64 size() override { return static_cast<INT64>(reader.size()); }
    int get_char() override;
    char* gets(char* text, int capacity) override;
    int scanf_one(const char* format, void* value) override;
    int eof() override { return reader.position() >= reader.size() ? 1 : 0; }
    void* make_jas_stream() override { return nullptr; }
    int lock() override;
    void unlock() override;

private:
    WindowedReader reader;
    std::mutex access;
};

} // namespace SelvoKit
