#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>

namespace ByteKit {

// A file read from the storage device instead of from memory that may still hold it (as after writing it):
// through O_DIRECT, which writes back any of its pages still waiting first; where the file system refuses
// O_DIRECT (tmpfs, some FUSE mounts), each range is flushed, dropped from the cache and read normally.
class UncachedFile {
public:
    // Reads in pieces of at most this many bytes at a time.
    static constexpr std::size_t pieceSize = 4 * 1024 * 1024;
    // The unit O_DIRECT keeps to, in buffer address, offset and length.
    static constexpr std::size_t alignment = 4096;

    // Throws DeviceError::cannotOpen.
    explicit UncachedFile(const std::filesystem::path& file);
    ~UncachedFile();
    UncachedFile(const UncachedFile&) = delete;
    UncachedFile& operator=(const UncachedFile&) = delete;

    // Up to into.size() bytes at `offset`, fewer at the end of the file. Offsets that are not a multiple of
    // `alignment` are read the cached way. Throws DeviceError::readFailed.
    std::size_t read(std::uint64_t offset, std::span<std::uint8_t> into);

private:
    std::size_t readDirect(std::uint64_t offset, std::span<std::uint8_t> into);
    std::size_t readDropped(std::uint64_t offset, std::span<std::uint8_t> into);

    int cached = -1;
    int direct = -1;
    std::unique_ptr<std::uint8_t, void (*)(void*)> buffer;
};

} // namespace ByteKit
