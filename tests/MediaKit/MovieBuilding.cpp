/*
 * Puts together box bytes through MediaKit::BoxWriter, which supplies the headers, so that tests
 * state only a type and a payload; the results can be joined with concat(), nested in further
 * boxes and wrapped by memory() for a reader.
 */
#include "MovieBuilding.h"

#include "ByteKit/MemorySource.h"

#include <cstring>

namespace MovieBuilding {

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

Bytes box(MediaKit::FourCC type, const Bytes& payload) {
    MediaKit::BoxWriter out;
    out.box(type, [&](MediaKit::BoxWriter& b) { b.bytes(payload); });
    return out.data;
}

Bytes words(MediaKit::FourCC type, std::initializer_list<std::uint32_t> values, std::uint8_t version,
            std::uint32_t flags) {
    MediaKit::BoxWriter out;
    out.fullBox(type, version, flags, [&](MediaKit::BoxWriter& b) {
        for (const std::uint32_t value : values) b.u32(value);
    });
    return out.data;
}

// Stops at the first zero byte, so bytes that include zeros have to be given as a list.
Bytes text(const char* characters) { return Bytes(characters, characters + std::strlen(characters)); }

std::shared_ptr<const ByteKit::ByteSource> memory(Bytes bytes) {
    return std::make_shared<ByteKit::MemorySource>(std::move(bytes));
}

} // namespace MovieBuilding
