#pragma once

#include "ByteKit/ByteSource.h"

#include <cstdint>

namespace SelvoKit {

// Sequential reading over a byte source for libraries that read a byte or a few at a time: reads go through
// a window of the source, larger ones straight to it. A failed read ends the data there and is remembered.
class WindowedReader {
public:
    explicit WindowedReader(const ByteKit::ByteSource& source);

    std::uint64_t size() const { return length; }
    std::uint64_t position() const { return at; }
    void seek(std::uint64_t position) { at = position; }
    bool failed() const { return readFailed; }

    // Copies up to `count` bytes from the position on, advancing it; fewer at the end or after a failure.
    std::size_t read(std::uint8_t* target, std::size_t count);

private:
    bool loadWindowAt(std::uint64_t offset);

    const ByteKit::ByteSource& source;
    const std::uint64_t length;
    std::uint64_t at = 0;
    ByteKit::Bytes window;
    std::uint64_t windowStart = 0;
    bool readFailed = false;
};

} // namespace SelvoKit
