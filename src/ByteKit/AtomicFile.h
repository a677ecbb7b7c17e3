#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <system_error>

namespace ByteKit {

// A file written in pieces that appears under its name only when complete: the bytes go to a unique
// temporary file in the same folder, which `commit` fsyncs, closes, renames over the target and follows
// with an fsync of the folder. Until then the target is untouched; the temporary file is removed on any
// failure and when the writer is destroyed uncommitted.
class AtomicFileWriter {
public:
    explicit AtomicFileWriter(std::filesystem::path file);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // Each returns the error, or an empty code on success; after an error the writer is finished.
    std::error_code open();
    std::error_code write(std::span<const std::uint8_t> bytes);
    std::error_code commit();

private:
    void discard();

    const std::filesystem::path file;
    std::string temporary;
    int fd = -1;
    std::uint64_t length = 0;
};

// Replaces `file` with `contents` so that readers see either the old file or the whole new one.
// Returns the error, or an empty code on success.
std::error_code writeAtomically(const std::filesystem::path& file, std::span<const std::uint8_t> contents);

} // namespace ByteKit
