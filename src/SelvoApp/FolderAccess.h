#pragma once

#include "SelvoApp/FolderChooser.h"
#include "SelvoApp/Volumes.h"

#include "ByteKit/Bytes.h"

#include <filesystem>
#include <optional>

namespace SelvoApp::FolderAccess {

// Whether the process runs sandboxed: the environment holds "APP_SANDBOX_CONTAINER_ID", whatever its value.
// Read once per process.
bool isSandboxed();
// The same test on the environment as it is now.
bool sandboxedEnvironment();

struct ResolvedBookmark {
    std::filesystem::path url;
    std::optional<ByteKit::Bytes> refreshed; // a new bookmark in place of a stale one
};

// The folder a bookmark finds, with a renewed bookmark when it was stale; nothing when the bookmark cannot be
// used or nothing exists where it leads.
std::optional<ResolvedBookmark> resolve(const ByteKit::Bytes& bookmark, const Volumes& volumes);

// Asks the user for the whole folder around a dropped photo; the folder chosen, or nothing.
std::optional<std::filesystem::path> askForFolder(const std::filesystem::path& containing, FolderChooser& chooser);

} // namespace SelvoApp::FolderAccess
