#pragma once

#include "ByteKit/Bytes.h"

#include <cstdint>
#include <string>

namespace ByteKit {

// Random-access, read-only byte input. Reads are positional and stateless, so one source may serve
// several readers and threads at once.
class ByteSource {
public:
    virtual ~ByteSource() = default;

    virtual std::uint64_t size() const = 0;
    virtual long badReads() const = 0;
    virtual std::string descriptionForReport() const = 0;

    // Up to `count` bytes from `offset`: fewer at the end of the source, empty at or past it.
    virtual Bytes read(std::uint64_t offset, std::size_t count) const = 0;
};

} // namespace ByteKit
