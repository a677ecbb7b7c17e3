/*
 * Finds the mounted volume that holds a path, and the UUID of its file system. The kernel's mount
 * table is parsed line by line into Mount entries; volumeOf() resolves the path, picks the entry
 * with the path's device number and the deepest mount point, and asks volumeUUID() for the
 * identifier. That one looks through a directory of links named by UUID first and has libblkid
 * read the disk only when no link fits.
 */
#include "SelvoKit/MountTable.h"

#include <blkid.h>

#include <cstring>

#include <algorithm>
#include <array>
#include <fstream>
#include <memory>
#include <sstream>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace SelvoKit {
namespace {

std::vector<std::string_view> fields(std::string_view line) {
    std::vector<std::string_view> result;
    std::size_t start = 0;
    while (start < line.size()) {
        const std::size_t end = std::min(line.find(' ', start), line.size());
        // Empty fields are dropped, so repeated spaces count as one.
        if (end > start) result.push_back(line.substr(start, end - start));
        start = end + 1;
    }
    return result;
}

// The table writes space, tab, newline and backslash in names as octal escapes ("\040").
std::string unescaped(std::string_view text) {
    const auto isOctal = [](char c) { return c >= '0' && c <= '7'; };
    std::string result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The length test makes sure that three characters follow the backslash. "\040" gives 0 ×
        // 64 + 4 × 8 + 0 = 32, a space; a backslash without three octal digits after it is kept as
        // it is.
        if (text[i] == '\\' && text.size() - i > 3 && isOctal(text[i + 1]) && isOctal(text[i + 2]) &&
            isOctal(text[i + 3])) {
            result += static_cast<char>((text[i + 1] - '0') * 64 + (text[i + 2] - '0') * 8 + (text[i + 3] - '0'));
            i += 3;
        } else {
            result += text[i];
        }
    }
    return result;
}

// Reads "major:minor" in decimal and packs it with makedev, so that it compares with the device
// numbers stat() reports: "98:0" becomes makedev(98, 0).
std::optional<std::uint64_t> deviceNumber(std::string_view text) {
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    unsigned major = 0, minor = 0;
    const std::string majorText(text.substr(0, colon)), minorText(text.substr(colon + 1));
    char* end = nullptr;
    major = static_cast<unsigned>(std::strtoul(majorText.c_str(), &end, 10));
    if (majorText.empty() || *end != '\0') return std::nullopt;
    minor = static_cast<unsigned>(std::strtoul(minorText.c_str(), &end, 10));
    if (minorText.empty() || *end != '\0') return std::nullopt;
    return makedev(major, minor);
}

// "36 35 98:0 /mnt1 /mnt2 rw,noatime master:1 - ext3 /dev/root rw,errors=continue"
std::optional<Mount> parseLine(std::string_view line) {
    const auto parts = fields(line);
    const auto separator = std::find(parts.begin(), parts.end(), "-");
    // The number of optional fields before the "-" varies, so type and source are found from the
    // separator. At least six fields must precede it, and the type and source must follow.
    if (parts.size() < 6 || separator == parts.end() || parts.end() - separator < 3 || separator - parts.begin() < 6)
        return std::nullopt;
    const auto device = deviceNumber(parts[2]);
    if (!device) return std::nullopt;
    // The names are unescaped only now, after the split, as an escaped space would otherwise cut a
    // name in two.
    return Mount{*device, unescaped(parts[3]), unescaped(parts[4]), unescaped(separator[1]), unescaped(separator[2])};
}

// Compares whole path components, not characters, so "/mnt/a" leads "/mnt/a/b" but not "/mnt/ab".
bool isLeadingPart(const std::filesystem::path& prefix, const std::filesystem::path& path) {
    auto p = path.begin();
    for (auto q = prefix.begin(); q != prefix.end(); ++q, ++p) {
        if (q->empty()) continue; // a trailing "/"
        if (p == path.end() || *p != *q) return false;
    }
    return true;
}

std::optional<std::uint64_t> blockDevice(const std::filesystem::path& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || !S_ISBLK(status.st_mode)) return std::nullopt;
    // st_rdev is the number of the disk that the node stands for; st_dev would be that of the file
    // system the node lies in. stat() follows links, so a link to a device works as well.
    return status.st_rdev;
}

// Reads the UUID from the file system's superblock on the disk. It needs read access to the device
// node; without that the probe cannot be made and the result is absent.
std::optional<std::string> probedUUID(std::uint64_t device) {
    const std::unique_ptr<char, void (*)(void*)> name(blkid_devno_to_devname(device), std::free);
    if (!name) return std::nullopt;
    const std::unique_ptr<blkid_struct_probe, void (*)(blkid_probe)> probe(blkid_new_probe_from_filename(name.get()),
                                                                          blkid_free_probe);
    if (!probe) return std::nullopt;
    blkid_probe_enable_superblocks(probe.get(), 1);
    blkid_probe_set_superblocks_flags(probe.get(), BLKID_SUBLKS_UUID);
    const char* value = nullptr;
    std::size_t length = 0;
    // Any result but 0 counts as not found, including the one for signatures that contradict each
    // other.
    if (blkid_do_safeprobe(probe.get()) != 0 || blkid_probe_lookup_value(probe.get(), "UUID", &value, &length) != 0 ||
        !value)
        return std::nullopt;
    // The value belongs to the probe, so it is copied before the probe is freed. Its length may
    // include a closing zero byte, which strnlen leaves out.
    const std::string uuid(value, ::strnlen(value, length));
    return uuid.empty() ? std::nullopt : std::optional(uuid);
}

} // namespace

MountTable::MountTable(std::vector<Mount> mounts) : entries(std::move(mounts)) {}

MountTable MountTable::parse(std::string_view mountInfo) {
    std::vector<Mount> mounts;
    std::size_t start = 0;
    while (start < mountInfo.size()) {
        const std::size_t end = std::min(mountInfo.find('\n', start), mountInfo.size());
        // A line that cannot be parsed is skipped and the others are still used.
        if (auto mount = parseLine(mountInfo.substr(start, end - start))) mounts.push_back(std::move(*mount));
        start = end + 1;
    }
    return MountTable(std::move(mounts));
}

// A snapshot: mounts made later do not show in it. When the file cannot be opened the table is
// empty.
MountTable MountTable::current() {
    std::ifstream file("/proc/self/mountinfo");
    std::ostringstream text;
    text << file.rdbuf();
    return parse(text.str());
}

std::optional<Mount> MountTable::mountContaining(const std::filesystem::path& canonicalPath,
                                                 std::uint64_t device) const {
    const Mount* best = nullptr;
    std::size_t bestLength = 0;
    for (const auto& mount : entries) {
        // The device number rules out a mount that leads the path but is covered there by another
        // file system.
        if (mount.device != device || !isLeadingPart(mount.mountPoint, canonicalPath)) continue;
        const std::size_t length = mount.mountPoint.native().size();
        // All candidates lead the same path, so the longer mount point is the deeper one. On a tie
        // the later entry wins, being the one mounted on top.
        if (!best || length >= bestLength) {
            best = &mount;
            bestLength = length;
        }
    }
    return best ? std::optional(*best) : std::nullopt;
}

bool isVirtualOrRemote(const Mount& mount) {
    static constexpr std::array<std::string_view, 16> types{
        "tmpfs", "ramfs", "overlay", "squashfs", "proc", "sysfs", "devtmpfs", "nfs", "nfs4", "cifs", "smb3",
        "smbfs", "9p", "afs", "ceph", "fuse"};
    const std::string_view type = mount.fileSystemType;
    // The prefix covers types that name their program, such as "fuse.sshfs". "fuseblk" does not
    // match, as it stands for a file system on a real block device.
    return std::find(types.begin(), types.end(), type) != types.end() || type.starts_with("fuse.");
}

std::optional<std::string> volumeUUID(const Mount& mount, const std::filesystem::path& byUUID) {
    if (isVirtualOrRemote(mount)) return std::nullopt;
    // An entry names the mount's disk when it links to the mount's source, or to a device of the mount's
    // number (file systems such as btrfs report a number of their own, and the source then tells).
    std::error_code error;
    // Stays empty when the source is no existing path. The test for that in the loop is needed
    // because a broken link also resolves to an empty path, and the two would compare equal.
    const auto source = std::filesystem::canonical(mount.source, error);
    const auto sourceDevice = blockDevice(mount.source);
    // With the error code given, a directory that cannot be opened yields no entries and the
    // search goes on with the probe.
    for (const auto& entry : std::filesystem::directory_iterator(byUUID, error)) {
        std::error_code ignored;
        const auto target = std::filesystem::canonical(entry.path(), ignored);
        if ((!source.empty() && target == source) || blockDevice(entry.path()) == mount.device)
            return entry.path().filename().string();
    }
    if (auto uuid = probedUUID(mount.device)) return uuid;
    // For a file system with a device number of its own, the disk is the one its source names.
    // When the numbers are equal a second probe would only repeat the first.
    if (sourceDevice && *sourceDevice != mount.device) return probedUUID(*sourceDevice);
    return std::nullopt;
}

std::optional<Volume> volumeOf(const std::filesystem::path& path, const MountTable& table,
                               const std::filesystem::path& byUUID) {
    struct stat status {};
    std::error_code error;
    // Links are resolved first, so that the mount is looked up for the place where the file really
    // lies. A path that does not exist ends here.
    const auto canonical = std::filesystem::canonical(path, error);
    if (error || ::stat(canonical.c_str(), &status) != 0) return std::nullopt;
    const auto mount = table.mountContaining(canonical, status.st_dev);
    if (!mount) return std::nullopt;
    // The volume is returned even without a UUID; its mount point is known all the same.
    return Volume{volumeUUID(*mount, byUUID), mount->mountPoint};
}

} // namespace SelvoKit
