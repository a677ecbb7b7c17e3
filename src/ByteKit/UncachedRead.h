#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>

namespace ByteKit {

// Reads a file from the storage device instead of from memory that still holds it (as after writing it): its
// pages are flushed and dropped from the cache, then it is read through O_DIRECT; where the file system refuses
// O_DIRECT (tmpfs, some FUSE mounts) the pages are dropped again and it is read normally. `consume` receives
// the bytes in order, at most `chunkSize` at a time. Throws DeviceError.
void readUncached(const std::filesystem::path& file, std::size_t chunkSize,
                  const std::function<void(std::span<const std::uint8_t>)>& consume);

} // namespace ByteKit
