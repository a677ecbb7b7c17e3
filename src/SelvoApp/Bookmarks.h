#pragma once

#include "SelvoApp/Volumes.h"

#include "ByteKit/Bytes.h"

#include <filesystem>
#include <optional>

// Bookmarks: opaque data that finds a folder again. A bookmark records the folder's path, its volume's UUID,
// its path on that volume and its inode, so it still finds the folder when the volume is mounted elsewhere or
// the folder was renamed in place; it is then stale and should be made anew.
namespace SelvoApp::Bookmarks {

struct Resolved {
    std::filesystem::path url;
    bool stale = false;
};

// A bookmark of an existing file or folder; nothing when there is none at the path.
std::optional<ByteKit::Bytes> create(const std::filesystem::path& item, const Volumes& volumes);

// Where the bookmarked item is now; nothing when the data is not a bookmark, its volume is not mounted, or
// nothing stands where the item was.
std::optional<Resolved> resolve(const ByteKit::Bytes& bookmark, const Volumes& volumes);

} // namespace SelvoApp::Bookmarks
