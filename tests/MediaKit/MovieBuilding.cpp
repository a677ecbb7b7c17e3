#include "MovieBuilding.h"

#include "ByteKit/MemorySource.h"

#include <algorithm>
#include <cerrno>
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

Bytes text(const char* characters) { return Bytes(characters, characters + std::strlen(characters)); }

std::shared_ptr<const ByteKit::ByteSource> memory(Bytes bytes) {
    return std::make_shared<ByteKit::MemorySource>(std::move(bytes));
}

Bytes ZeroPaddedSource::read(std::uint64_t offset, std::size_t count) const {
    if (offset >= total) return {};
    Bytes result(static_cast<std::size_t>(std::min<std::uint64_t>(count, total - offset)), 0);
    for (std::size_t i = 0; i < result.size() && offset + i < start.size(); ++i) result[i] = start[offset + i];
    return result;
}

Bytes FailingSource::read(std::uint64_t offset, std::size_t count) const {
    if (offset + count > failAt) throw ByteKit::DeviceError::readFailed(std::max(offset, failAt), EIO);
    if (offset >= bytes.size()) return {};
    const auto end = static_cast<std::size_t>(std::min<std::uint64_t>(bytes.size(), offset + count));
    return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(offset), bytes.begin() + static_cast<std::ptrdiff_t>(end));
}

} // namespace MovieBuilding
