#pragma once

#include "ByteKit/ByteSource.h"

#include <cstdint>
#include <cstring>

namespace SelvoKit {

// A byte source with a read position, for the libraries that read through callbacks. A failed read reads as
// the end of the data and is remembered in `failed`.
struct SourceCursor {
    const ByteKit::ByteSource& source;
    std::uint64_t position = 0;
    bool failed = false;

    std::size_t read(void* target, std::size_t count) {
        ByteKit::Bytes bytes;
        try {
            bytes = source.read(position, count);
        } catch (...) {
            failed = true;
            return 0;
        }
        if (!bytes.empty()) std::memcpy(target, bytes.data(), bytes.size());
        position += bytes.size();
        return bytes.size();
    }
};

} // namespace SelvoKit
