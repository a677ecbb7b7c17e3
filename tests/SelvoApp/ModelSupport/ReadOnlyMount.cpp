#include "ModelSupport/ReadOnlyMount.h"

#include <sys/mount.h>

namespace ModelSupport {

ReadOnlyMount::ReadOnlyMount(const std::filesystem::path& mounted) : folder(mounted) {
    if (::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0) return;
    isMounted = true;
    // A bind mount takes its read-only flag only when mounted again.
    if (::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
        ::umount2(folder.c_str(), MNT_DETACH);
        isMounted = false;
    }
}

ReadOnlyMount::~ReadOnlyMount() {
    if (isMounted) ::umount2(folder.c_str(), MNT_DETACH);
}

} // namespace ModelSupport
