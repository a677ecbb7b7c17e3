#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>

namespace SelvoKit {

// Reads a written file back as the drive holds it, piece by piece, also while the file is still being written.
class DriveReader {
public:
    virtual ~DriveReader() = default;

    // Up to into.size() bytes at `offset`, fewer at the end of the file. Throws ByteKit::DeviceError.
    virtual std::size_t read(std::uint64_t offset, std::span<std::uint8_t> into) = 0;
};

// How copies are read back: a reader opened on the copy.
using ReadBack = std::function<std::unique_ptr<DriveReader>(const std::filesystem::path& file)>;

// The storage device itself, past the cache (ByteKit::UncachedFile).
std::unique_ptr<DriveReader> uncachedReader(const std::filesystem::path& file);

} // namespace SelvoKit
