/*
 * Mounts a tmpfs over the folder of its TempDir member and detaches it in the destructor body,
 * which runs before that member removes the folder.
 */
#include "support/ScratchVolume.h"

#include <sys/mount.h>

#include <string>

namespace TestSupport {

ScratchVolume::ScratchVolume(std::size_t bytes, Access access) {
    const unsigned long flags = access == Access::readOnly ? MS_RDONLY : 0;
    const std::string options = "size=" + std::to_string(bytes);
    isMounted = ::mount("selvo-test", path().c_str(), "tmpfs", flags, options.c_str()) == 0;
}

ScratchVolume::~ScratchVolume() {
    if (isMounted) ::umount2(path().c_str(), MNT_DETACH);
}

} // namespace TestSupport
