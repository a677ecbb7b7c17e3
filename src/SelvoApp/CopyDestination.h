#pragma once

#include "SelvoApp/SelvoServices.h"

#include <filesystem>
#include <optional>

// The hand-off's copy destination, kept reachable across launches as a bookmark under the user default
// "HandoffDestinationBookmark"; in the sandbox, access to it is held for the rest of the process.
namespace SelvoApp::CopyDestination {

// The saved destination, found again (a stale bookmark is replaced by its renewed form), or nothing.
std::optional<std::filesystem::path> remembered(const SelvoServices& services);

// Saves the chosen destination and makes it reachable.
void remember(const std::filesystem::path& destination, const SelvoServices& services);

// The destination to which access is held now.
std::optional<std::filesystem::path> accessed();

} // namespace SelvoApp::CopyDestination
