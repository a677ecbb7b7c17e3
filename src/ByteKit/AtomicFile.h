#pragma once

#include <filesystem>
#include <span>
#include <system_error>

namespace ByteKit {

// Replaces `file` with `contents` so that readers see either the old file or the whole new one:
// a unique temporary file in the same folder, written, fsync'd, renamed over the target, then the folder fsync'd.
// The temporary file is removed on any failure. Returns the error, or an empty code on success.
std::error_code writeAtomically(const std::filesystem::path& file, std::span<const std::uint8_t> contents);

} // namespace ByteKit
