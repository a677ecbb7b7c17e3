#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace HashKit {

// A digest of a byte stream fed in pieces of any size.
class StreamingHasher {
public:
    virtual ~StreamingHasher() = default;

    // Feeds bytes; an empty view changes nothing.
    virtual void update(std::span<const std::uint8_t> bytes) = 0;

    // The digest of every byte fed so far, as lowercase hexadecimal text. The hasher stays usable.
    virtual std::string finalize() const = 0;

protected:
    StreamingHasher() = default;
    StreamingHasher(const StreamingHasher&) = default;
    StreamingHasher& operator=(const StreamingHasher&) = default;
};

} // namespace HashKit
