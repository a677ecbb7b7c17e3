/*
 * Tests parsing of the kernel's mountinfo text, the search for the mount that holds a path, and
 * the lookup of a volume's UUID and mount point. The first two tests share one fixed table, while
 * the others build folders and links of their own, so the results do not hang on the disks of the
 * machine.
 */
#include "SelvoKit/MountTable.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>

using SelvoKit::Mount;
using SelvoKit::MountTable;

namespace {

// The raw string keeps \040 as four characters, as the kernel writes a space, so the parser has to
// decode it. The table also holds a bind mount, a network mount and two mounts on the same point.
constexpr const char* table = R"(22 1 0:21 / / rw,relatime - overlay overlay rw,lowerdir=/l
25 22 8:1 / /home rw,relatime shared:1 - ext4 /dev/sda1 rw
26 22 8:17 / /media/user/EOS\040DIGITAL rw,nosuid shared:2 master:3 - vfat /dev/sdb1 rw,fmask=0022
27 22 0:30 / /tmp rw - tmpfs tmpfs rw
28 25 8:1 /user/shoots /media/bound rw - ext4 /dev/sda1 rw
29 22 0:44 / /media/user/nas rw - fuse.sshfs user@nas: rw
30 26 8:17 / /media/user/EOS\040DIGITAL rw - vfat /dev/sdb1 rw
not a mount line
31 22 x:1 / /broken rw - ext4 /dev/sdc rw
)";

} // namespace

TEST(MountTable, ParsesTheKernelsLines) {
    const auto mounts = MountTable::parse(table).mounts();
    // Of nine lines, the one that is plain words and the one with device "x:1" drop out. The rest
    // keep their order, which the indexes below depend on.
    ASSERT_EQ(mounts.size(), 7U); // the two damaged lines are passed over
    EXPECT_EQ(mounts[2], (Mount{makedev(8, 17), "/", "/media/user/EOS DIGITAL", "vfat", "/dev/sdb1"}));
    // For a bind mount the fourth field names the folder of the file system that is mounted, where
    // the others have "/".
    EXPECT_EQ(mounts[4].subtree, "/user/shoots");
    EXPECT_EQ(mounts[5].fileSystemType, "fuse.sshfs");
}

// Path and device must both fit: "/home" contains "/home/user", yet a search for that path on
// device 8:17 finds nothing.
TEST(MountTable, FindsTheLongestMountPointOnTheSameDevice) {
    const auto mounts = MountTable::parse(table);
    struct Case {
        const char* path;
        std::uint64_t device;
        std::optional<std::string> mountPoint;
    };
    const Case cases[] = {
        {"/home/user/Pictures", makedev(8, 1), "/home"},
        {"/home", makedev(8, 1), "/home"},
        {"/media/bound/day1", makedev(8, 1), "/media/bound"},
        {"/media/user/EOS DIGITAL/DCIM/100CANON", makedev(8, 17), "/media/user/EOS DIGITAL"},
        {"/media/user/EOS DIGITALX", makedev(8, 17), std::nullopt}, // a leading part by whole names only
        {"/home/user", makedev(8, 17), std::nullopt},                // no mount of that device holds it
        {"/tmp/x", makedev(0, 30), "/tmp"},
        {"/etc", makedev(0, 21), "/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const auto mount = mounts.mountContaining(c.path, c.device);
        EXPECT_EQ(mount ? std::optional(mount->mountPoint.string()) : std::nullopt, c.mountPoint);
    }
    // Of two mounts on one point, the later hides the earlier.
    EXPECT_EQ(mounts.mountContaining("/media/user/EOS DIGITAL", makedev(8, 17)), mounts.mounts()[6]);
}

TEST(MountTable, UUIDsComeFromTheLinksToTheMountsDisk) {
    TestSupport::TempDir folder;
    const auto disk = folder.write("dev/sdb1", "");
    folder.write("dev/sdc1", "");
    std::filesystem::create_directories(folder / "by-uuid");
    // This link leads to a different disk, so the right answer has to come from where a link
    // points and not merely from a link being there.
    std::filesystem::create_symlink("../dev/sdc1", folder / "by-uuid/1111-2222");
    std::filesystem::create_symlink("../dev/sdb1", folder / "by-uuid/3A5C-90F1");

    const auto device = makedev(259, 240); // a number no disk of this machine has
    const Mount card{device, "/", "/media/card", "vfat", disk.string()};
    EXPECT_EQ(SelvoKit::volumeUUID(card, folder / "by-uuid"), "3A5C-90F1");
    EXPECT_EQ(SelvoKit::volumeUUID(card, folder / "missing"), std::nullopt);
    // The source path and the links are the same as for the card above, so the file system type
    // alone accounts for the missing UUID.
    for (const char* type : {"tmpfs", "overlay", "nfs4", "cifs", "fuse", "fuse.sshfs"}) {
        SCOPED_TRACE(type);
        EXPECT_EQ(SelvoKit::volumeUUID(Mount{device, "/", "/media/card", type, disk.string()}, folder / "by-uuid"),
                  std::nullopt);
    }
}

TEST(MountTable, VolumeOfAnExistingFolderIsItsMount) {
    TestSupport::TempDir folder;
    std::filesystem::create_directories(folder / "shoot");
    struct stat status {};
    // The real device number goes into the table below, so the mount matches whichever file system
    // holds the temporary folder.
    ASSERT_EQ(::stat((folder / "shoot").c_str(), &status), 0);
    // The temporary folder may be reached through a symbolic link, while the mount point is
    // expected in resolved form.
    const auto canonical = std::filesystem::canonical(folder.path());
    const MountTable mounts({Mount{status.st_dev, "/", canonical, "tmpfs", "tmpfs"}});

    EXPECT_EQ(SelvoKit::volumeOf(folder / "shoot", mounts), (SelvoKit::Volume{std::nullopt, canonical}));
    // A folder that does not exist has no volume, and neither has an existing one when the table
    // is empty.
    EXPECT_EQ(SelvoKit::volumeOf(folder / "missing", mounts), std::nullopt);
    EXPECT_EQ(SelvoKit::volumeOf(folder / "shoot", MountTable()), std::nullopt);
}
