/*
 * Walks a folder tree by recursion over open directory descriptors: each level opens a subfolder
 * relative to its own descriptor, so no full path is put together to reach it. All levels share
 * one string for the relative path; a level appends a name, lets `visit` see it, descends if told
 * to, and cuts the string back.
 */
#include "SelvoKit/FolderWalker.h"

#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace SelvoKit {
namespace {

constexpr int folderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

bool isFolderEntry(int parent, const dirent& entry) {
    if (entry.d_type == DT_DIR) return true;
    if (entry.d_type != DT_UNKNOWN) return false;
    // Some file systems leave the type out of directory entries.
    struct stat status {};
    return ::fstatat(parent, entry.d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(status.st_mode);
}

// Walks the folder open as `fd` (taken over and closed), whose path from the root is `prefix`.
void walkOpen(int fd, std::string& prefix, const std::function<bool(const FolderItem&)>& visit) {
    DIR* folder = ::fdopendir(fd);
    // fdopendir takes over the descriptor only when it succeeds, so a failure leaves it to be
    // closed here.
    if (!folder) {
        ::close(fd);
        return;
    }
    const std::size_t prefixLength = prefix.size();
    while (const dirent* entry = ::readdir(folder)) {
        const std::string_view name = entry->d_name;
        if (name.starts_with('.')) continue; // hidden, and "." and ".."
        const bool isFolder = isFolderEntry(::dirfd(folder), *entry);
        if (!prefix.empty()) prefix += '/';
        prefix += name;
        // Both views point into `prefix`, which changes with the next entry, so `visit` must copy
        // what it wants to keep.
        const FolderItem item{prefix, std::string_view(prefix).substr(prefix.size() - name.size()), isFolder};
        if (visit(item) && isFolder) {
            // O_NOFOLLOW makes the open fail if a symbolic link has taken the folder's place since
            // it was examined.
            const int child = ::openat(::dirfd(folder), entry->d_name, folderFlags | O_NOFOLLOW);
            if (child >= 0) walkOpen(child, prefix, visit);
        }
        prefix.resize(prefixLength);
    }
    ::closedir(folder);
}

} // namespace

bool walkFolder(const std::filesystem::path& folder, const std::function<bool(const FolderItem&)>& visit) {
    const int fd = ::open(folder.c_str(), folderFlags);
    if (fd < 0) return false;
    std::string prefix;
    walkOpen(fd, prefix, visit);
    return true;
}

} // namespace SelvoKit
