#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace SelvoKit {

// One line of the kernel's mount table.
struct Mount {
    std::uint64_t device = 0;          // the file system's device number, as stat reports it for its files
    std::string subtree;               // the folder of the file system mounted here ("/" unless a bind mount)
    std::filesystem::path mountPoint;
    std::string fileSystemType;        // "ext4", "vfat", "tmpfs", "fuse.sshfs", …
    std::string source;                // "/dev/sdb1", "server:/export", …

    bool operator==(const Mount&) const = default;
};

// The mounts of this process's view of the system, in mount order. Made from /proc/self/mountinfo or from
// any text in that format, so the rules built on it can be tried on a table of one's own.
class MountTable {
public:
    MountTable() = default;
    explicit MountTable(std::vector<Mount> mounts);

    static MountTable parse(std::string_view mountInfo); // lines that cannot be read are passed over
    static MountTable current();                          // empty when /proc cannot be read

    const std::vector<Mount>& mounts() const { return entries; }

    // The mount holding a file of `device` whose path, links resolved, is `canonicalPath`: the one on that
    // device whose mount point is the longest leading part of the path; the later mount wins a tie, as it
    // hides the earlier one.
    std::optional<Mount> mountContaining(const std::filesystem::path& canonicalPath, std::uint64_t device) const;

private:
    std::vector<Mount> entries;
};

// Memory, overlay, network and FUSE file systems, which have no volume UUID.
bool isVirtualOrRemote(const Mount& mount);

// The UUID of the mount's file system: the name in `byUUID` (udev's /dev/disk/by-uuid) that links to its
// device, else what libblkid reads on the device itself; nothing for virtual and remote mounts.
std::optional<std::string> volumeUUID(const Mount& mount,
                                      const std::filesystem::path& byUUID = "/dev/disk/by-uuid");

// What identifies the volume a folder lives on: its UUID, when it has one, and its mount point.
struct Volume {
    std::optional<std::string> uuid;
    std::optional<std::filesystem::path> root;

    bool operator==(const Volume&) const = default;
};

// The volume of an existing path (links followed); nothing when the path cannot be examined or no mount
// holds it.
std::optional<Volume> volumeOf(const std::filesystem::path& path, const MountTable& table,
                               const std::filesystem::path& byUUID = "/dev/disk/by-uuid");

} // namespace SelvoKit
