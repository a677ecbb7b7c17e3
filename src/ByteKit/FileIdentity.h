#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace ByteKit {

// What makes two names the same file: its device and inode.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;

    bool operator==(const FileIdentity&) const = default;
};

// The identity of the file a path names (links followed), or nothing when there is none.
std::optional<FileIdentity> fileIdentity(const std::filesystem::path& path);

} // namespace ByteKit
