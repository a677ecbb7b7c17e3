/*
 * Finds the data directory from the environment, falling back step by step, and only computes the
 * path without creating it.
 */
#include "SelvoKit/ApplicationSupport.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace SelvoKit {
namespace {

std::filesystem::path homeDirectory() {
    // An empty HOME counts as unset.
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    // pw_dir points into buffer; the returned path copies it before buffer goes away.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return "/";
}

} // namespace

std::filesystem::path applicationSupportDirectory() {
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && std::filesystem::path(data).is_absolute())
        return data;
    return homeDirectory() / ".local" / "share";
}

} // namespace SelvoKit
