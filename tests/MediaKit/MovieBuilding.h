#pragma once

#include "ByteKit/ByteSource.h"
#include "ByteKit/DeviceError.h"
#include "MediaKit/BoxReader.h"
#include "MediaKit/BoxWriter.h"

#include <cstdint>
#include <initializer_list>
#include <exception>
#include <memory>
#include <string>
#include <vector>

// Small hand-made boxes and byte sources for the movie tests.
namespace MovieBuilding {

using ByteKit::Bytes;

Bytes concat(std::initializer_list<Bytes> parts);
Bytes box(MediaKit::FourCC type, const Bytes& payload);
// A full box (version, flags) whose payload continues with the given 32-bit words.
Bytes words(MediaKit::FourCC type, std::initializer_list<std::uint32_t> values, std::uint8_t version = 0,
            std::uint32_t flags = 0);
Bytes text(const char* characters);

std::shared_ptr<const ByteKit::ByteSource> memory(Bytes bytes);

// The description of what the operation throws; "no error" when it throws nothing.
template <typename Operation>
std::string failure(Operation operation) {
    try {
        operation();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "no error";
}

// A source of `size` bytes that holds `start` at its beginning and zeros after it, without storing them.
class ZeroPaddedSource final : public ByteKit::ByteSource {
public:
    ZeroPaddedSource(Bytes start, std::uint64_t size) : start(std::move(start)), total(size) {}
    std::uint64_t size() const override { return total; }
    long badReads() const override { return 0; }
    std::string descriptionForReport() const override { return "padded"; }
    Bytes read(std::uint64_t offset, std::size_t count) const override;

private:
    Bytes start;
    std::uint64_t total;
};

// A source whose reads fail at and after `failAt`, as a card that is pulled out.
class FailingSource final : public ByteKit::ByteSource {
public:
    FailingSource(Bytes bytes, std::uint64_t failAt) : bytes(std::move(bytes)), failAt(failAt) {}
    std::uint64_t size() const override { return bytes.size(); }
    long badReads() const override { return 0; }
    std::string descriptionForReport() const override { return "failing"; }
    Bytes read(std::uint64_t offset, std::size_t count) const override;

private:
    Bytes bytes;
    std::uint64_t failAt;
};

} // namespace MovieBuilding
