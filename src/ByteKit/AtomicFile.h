#pragma once

#include "ByteKit/TemporaryFile.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>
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

// One file of a batch written at once: its contents, and whether it replaces a file already there (one being
// rewritten) or is new, when its rename never replaces anything.
struct FileContents {
    std::filesystem::path file;
    std::string contents;
    bool replaces = true;
};

struct BatchWrite {
    std::size_t placed = 0; // the files now in place: the first ones of the batch
    std::error_code error;  // empty when every file is in place
    std::size_t failed = 0; // with an error: the file it concerns
};

// Writes many files atomically, much faster than one atomic write after another: each goes to a temporary file
// beside it, all are put on the disk in one pass (the writeback of every one started before waiting for any),
// then each is renamed into place and each folder flushed once. An error while writing leaves every file as it
// was; an error of a rename leaves the files before it in place.
BatchWrite writeAllAtomically(const std::vector<FileContents>& files);

// Puts the names in a folder on the disk (fsync of the folder), so that a rename into it lasts.
std::error_code syncFolder(const std::filesystem::path& folder);

} // namespace ByteKit
