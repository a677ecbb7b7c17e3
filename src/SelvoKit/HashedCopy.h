#pragma once

#include "ByteKit/TemporaryFile.h"
#include "SelvoKit/DriveReader.h"
#include "SelvoKit/LocationRemoval.h"

#include <cstddef>
#include <filesystem>
#include <future>
#include <span>
#include <string>

namespace SelvoKit {

// Every copy and hash reads in pieces of this size, so memory stays bounded whatever the file's size.
inline constexpr std::size_t copyChunkSize = 4 * 1024 * 1024;

// The XXH64 digest (16 lowercase hexadecimal digits, seed 0) of a file's bytes with `patches` written over
// them, read through the cache. Throws ByteKit::DeviceError.
std::string fileDigest(const std::filesystem::path& file, std::span<const BytePatch> patches = {});

// The digest of the file as the storage device holds it, not as memory may still hold it.
std::string deviceDigest(const std::filesystem::path& file);

// Streams `source` into the open temporary file `copy`, with `patches` written over its bytes as they pass, and
// returns the digest of the bytes written. Throws ByteKit::DeviceError for the source and a std::system_error
// naming `place` (the file the user will see) for the copy.
std::string copyHashing(const std::filesystem::path& source, std::span<const BytePatch> patches,
                        ByteKit::TemporaryFile& copy, const std::filesystem::path& place);

// Checks a written copy on a thread of its own, while the next one is written: flushes `copy` to the drive
// (fsync) and closes it, reads it back through `readBack` and tells whether its digest is `written`. The
// future throws what the flush (a std::system_error naming `place`) or the read-back raised; `copy` must stay
// until it is done.
std::future<bool> checkInBackground(ByteKit::TemporaryFile& copy, std::string written,
                                    const std::filesystem::path& place, const ReadBack& readBack);

} // namespace SelvoKit
