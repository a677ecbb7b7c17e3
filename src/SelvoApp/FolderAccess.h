#pragma once

#include "SelvoApp/FolderChooser.h"

#include <filesystem>
#include <optional>

namespace SelvoApp::FolderAccess {

// Whether the process runs sandboxed: the environment holds "APP_SANDBOX_CONTAINER_ID", whatever its value.
// Read once per process.
bool isSandboxed();
// The same test on the environment as it is now.
bool sandboxedEnvironment();

// Asks the user for the whole folder around a dropped photo; the folder chosen, or nothing.
std::optional<std::filesystem::path> askForFolder(const std::filesystem::path& containing, FolderChooser& chooser);

} // namespace SelvoApp::FolderAccess
