#include "support/ScratchVolume.h"

#include <sys/mount.h>

#include <stdexcept>
#include <string>

namespace TestSupport {

ScratchVolume::ScratchVolume(std::size_t bytes, Access access) {
    std::string pattern = (std::filesystem::temp_directory_path() / "selvo-volume-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    folder = pattern;
    const unsigned long flags = access == Access::readOnly ? MS_RDONLY : 0;
    const std::string options = "size=" + std::to_string(bytes);
    isMounted = ::mount("selvo-test", folder.c_str(), "tmpfs", flags, options.c_str()) == 0;
}

ScratchVolume::~ScratchVolume() {
    if (isMounted) ::umount2(folder.c_str(), MNT_DETACH);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

} // namespace TestSupport
