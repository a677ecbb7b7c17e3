/*
 * Stores the copy destination as a bookmark in the user defaults and notes which folder is in use.
 * Both remembered and remember end in use, which updates the process-wide path that accessed
 * returns.
 */
#include "SelvoApp/CopyDestination.h"

#include "SelvoApp/Bookmarks.h"
#include "SelvoApp/FolderAccess.h"

namespace SelvoApp::CopyDestination {
namespace {

constexpr std::string_view bookmarkKey = "HandoffDestinationBookmark";

// Process-wide, touched on the GUI thread only.
std::optional<std::filesystem::path> accessedDestination;

// Moves the held access to the destination; starting access always succeeds here.
void use(const std::filesystem::path& destination, const SelvoServices& services) {
    // Outside the sandbox nothing is recorded, so accessed stays empty there.
    if (!services.sandboxed || accessedDestination == destination) return;
    accessedDestination = destination;
}

} // namespace

std::optional<std::filesystem::path> remembered(const SelvoServices& services) {
    const auto bookmark = services.defaults->data(bookmarkKey);
    if (!bookmark) return std::nullopt;
    const auto resolved = FolderAccess::resolve(*bookmark, services.volumes);
    if (!resolved) return std::nullopt;
    // A stale bookmark that could not be renewed has no refreshed form, and the stored one is then
    // kept.
    if (resolved->refreshed) services.defaults->set(bookmarkKey, *resolved->refreshed);
    use(resolved->url, services);
    return resolved->url;
}

void remember(const std::filesystem::path& destination, const SelvoServices& services) {
    // When no bookmark can be made, the earlier one stays in the defaults.
    if (auto bookmark = Bookmarks::create(destination, services.volumes))
        services.defaults->set(bookmarkKey, std::move(*bookmark));
    use(destination, services);
}

std::optional<std::filesystem::path> accessed() { return accessedDestination; }

} // namespace SelvoApp::CopyDestination
