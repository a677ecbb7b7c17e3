#pragma once

#include <filesystem>
#include <functional>
#include <string_view>

namespace SelvoKit {

// One item met by the walk.
struct FolderItem {
    std::string_view relativePath; // from the walked folder, "/" between names
    std::string_view name;         // the last component
    bool isFolder = false;         // a real folder; symbolic links, and items that cannot be examined, are not
};

// Walks a folder tree depth-first in directory order, through openat and fdopendir: hidden items (names
// beginning with ".") are passed over, a symbolic link is never followed into, and a folder that cannot be
// opened or read is passed over while the walk goes on. `visit` sees every other item; for a folder it
// answers whether to walk into it. Returns false when `folder` itself cannot be opened.
bool walkFolder(const std::filesystem::path& folder, const std::function<bool(const FolderItem&)>& visit);

} // namespace SelvoKit
