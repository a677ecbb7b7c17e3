/*
 * Takes two permission-overriding capabilities from the calling thread and later puts the saved
 * effective set back. The constructor records whether it changed anything, which decides if the
 * destructor acts.
 */
#include "support/PermissionsEnforced.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace TestSupport {
namespace {

constexpr std::uint32_t overrides = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

struct Capabilities {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};

    bool get() { return ::syscall(SYS_capget, &header, data) == 0; }
    bool set() { return ::syscall(SYS_capset, &header, data) == 0; }
};

} // namespace

PermissionsEnforced::PermissionsEnforced() {
    Capabilities capabilities;
    if (!capabilities.get()) return;
    savedEffective = capabilities.data[0].effective;
    // Neither capability is in effect, so permission bits already hold and there is nothing to
    // restore.
    if ((savedEffective & overrides) == 0) {
        enforced = true;
        return;
    }
    // Just the effective set is reduced; the permitted set keeps both capabilities, which is what
    // allows the destructor to raise them again.
    capabilities.data[0].effective &= ~overrides;
    dropped = enforced = capabilities.set();
}

PermissionsEnforced::~PermissionsEnforced() {
    if (!dropped) return;
    Capabilities capabilities;
    if (!capabilities.get()) return;
    capabilities.data[0].effective = savedEffective;
    capabilities.set();
}

void setWritable(const std::filesystem::path& folder, bool writable) {
    using std::filesystem::perms;
    std::filesystem::permissions(folder, writable ? perms::owner_all : perms::owner_read | perms::owner_exec);
}

} // namespace TestSupport
