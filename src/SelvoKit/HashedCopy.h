#pragma once

#include "ByteKit/TemporaryFile.h"
#include "SelvoKit/DriveReader.h"
#include "SelvoKit/LocationRemoval.h"

#include <cstddef>
#include <filesystem>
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

// Copies `source` into the open temporary file `copy`, with `patches` written over its bytes as they pass, and
// reads the copy back through `readBack` while writing it: each piece is hashed as written and, a couple of
// pieces later (once the drive holds it), read back and hashed again. Returns whether the whole copy read back
// as written; `copy` stays open for whoever flushes it and gives it its name. Throws ByteKit::DeviceError for
// the source and the read-back, and a std::system_error naming `place` (the file the user will see) for the copy.
bool copyChecked(const std::filesystem::path& source, std::span<const BytePatch> patches,
                 ByteKit::TemporaryFile& copy, const std::filesystem::path& place, const ReadBack& readBack);

} // namespace SelvoKit
