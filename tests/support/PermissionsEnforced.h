#pragma once

#include <cstdint>
#include <filesystem>

namespace TestSupport {

// While it lives, the calling thread is held to files' permission bits even when it runs as root: it drops the
// capabilities that override them (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH) from its effective set, and raises
// them again when it ends. Threads started meanwhile are not affected.
class PermissionsEnforced {
public:
    PermissionsEnforced();
    ~PermissionsEnforced();
    PermissionsEnforced(const PermissionsEnforced&) = delete;
    PermissionsEnforced& operator=(const PermissionsEnforced&) = delete;

    // False when the capabilities could not be dropped, so permission bits may not hold.
    bool holds() const { return enforced; }

private:
    std::uint32_t savedEffective = 0;
    bool dropped = false;
    bool enforced = false;
};

// Gives a folder's owner the right to write in it, or takes it away (reading and listing stay).
void setWritable(const std::filesystem::path& folder, bool writable);

} // namespace TestSupport
