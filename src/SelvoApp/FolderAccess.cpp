/*
 * Tells whether the process is sandboxed, turns bookmarks into folders and asks for a folder.
 */
#include "SelvoApp/FolderAccess.h"

#include "SelvoApp/Bookmarks.h"

#include <cstdlib>

namespace SelvoApp::FolderAccess {

bool isSandboxed() {
    // The static is initialised once, so later changes to the environment do not show here.
    static const bool sandboxed = sandboxedEnvironment();
    return sandboxed;
}

bool sandboxedEnvironment() { return std::getenv("APP_SANDBOX_CONTAINER_ID") != nullptr; }

std::optional<ResolvedBookmark> resolve(const ByteKit::Bytes& bookmark, const Volumes& volumes) {
    const auto resolved = Bookmarks::resolve(bookmark, volumes);
    if (!resolved) return std::nullopt;
    if (!resolved->stale) return ResolvedBookmark{resolved->url, std::nullopt};
    // The renewed bookmark is made from the place just found; if that fails, the folder is still
    // returned, with refreshed empty.
    return ResolvedBookmark{resolved->url, Bookmarks::create(resolved->url, volumes)};
}

// The panel starts in the parent, where the wanted folder itself is listed and can be picked.
std::optional<std::filesystem::path> askForFolder(const std::filesystem::path& containing, FolderChooser& chooser) {
    const auto name = QString::fromStdString(containing.filename().string());
    const FolderChooser::Request request{
        .title = "Open Folder",
        .message = "To show " + name +
                   " with the other photos in its folder, Selvo needs the whole folder. Choose Open to allow it.",
        .prompt = "Open",
        .startFolder = containing.parent_path(),
    };
    return chooser.chooseFolder(request);
}

} // namespace SelvoApp::FolderAccess
