#pragma once

#include "ByteKit/ByteSource.h"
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

} // namespace MovieBuilding
