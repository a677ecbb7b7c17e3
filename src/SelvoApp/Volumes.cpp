#include "SelvoApp/Volumes.h"

namespace SelvoApp {

Volumes Volumes::system() {
    return {
        .volumeOf = [](const std::filesystem::path& path) {
            return SelvoKit::volumeOf(path, SelvoKit::MountTable::current());
        },
        .mountPoint = [](const std::string& uuid) -> std::optional<std::filesystem::path> {
            // The mount of the whole file system, not a bind mount of a folder inside it.
            const auto table = SelvoKit::MountTable::current();
            for (const auto& mount : table.mounts()) {
                if (mount.subtree == "/" && SelvoKit::volumeUUID(mount) == uuid) return mount.mountPoint;
            }
            return std::nullopt;
        },
    };
}

} // namespace SelvoApp
