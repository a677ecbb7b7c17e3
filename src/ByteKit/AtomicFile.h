#pragma once

#include "ByteKit/TemporaryFile.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <system_error>

namespace ByteKit {

// A file written in pieces that appears under its name only when complete: the bytes go to a temporary file
// in the same folder, which `commit` fsyncs, closes, renames over the target and follows with an fsync of the
// folder. Until then the target is untouched; the temporary file is removed on any failure and when the
// writer is destroyed uncommitted.
class AtomicFileWriter {
public:
    explicit AtomicFileWriter(std::filesystem::path file);
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // Each returns the error, or an empty code on success; after an error the writer is finished.
    std::error_code open();
    std::error_code write(std::span<const std::uint8_t> bytes);
    std::error_code commit();

private:
    const std::filesystem::path file;
    TemporaryFile temporary;
};

// Replaces `file` with `contents` so that readers see either the old file or the whole new one.
// Returns the error, or an empty code on success.
std::error_code writeAtomically(const std::filesystem::path& file, std::span<const std::uint8_t> contents);

// Puts the names in a folder on the disk (fsync of the folder), so that a rename into it lasts.
std::error_code syncFolder(const std::filesystem::path& folder);

} // namespace ByteKit
