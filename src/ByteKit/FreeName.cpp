#include "ByteKit/FreeName.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>

namespace ByteKit {
namespace {

std::filesystem::path numbered(const std::filesystem::path& wanted, int number) {
    if (number == 1) return wanted;
    const std::string name = wanted.stem().string() + " " + std::to_string(number) + wanted.extension().string();
    return wanted.parent_path() / name;
}

} // namespace

std::filesystem::path freeName(const std::filesystem::path& wanted) {
    for (int number = 1;; ++number) {
        const auto candidate = numbered(wanted, number);
        std::error_code ignored;
        if (!std::filesystem::exists(std::filesystem::symlink_status(candidate, ignored))) return candidate;
    }
}

std::optional<std::filesystem::path> renameToFreeName(const std::filesystem::path& from,
                                                      const std::filesystem::path& wanted, std::error_code& error) {
    for (int number = 1;; ++number) {
        const auto candidate = numbered(wanted, number);
        int result = ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, candidate.c_str(), RENAME_NOREPLACE);
        if (result != 0 && errno == EINVAL) {
            // File systems without no-replace renames (some FUSE mounts): check, then rename.
            std::error_code ignored;
            if (std::filesystem::exists(std::filesystem::symlink_status(candidate, ignored))) continue;
            result = ::rename(from.c_str(), candidate.c_str());
        }
        if (result == 0) {
            error.clear();
            return candidate;
        }
        if (errno != EEXIST) {
            error = {errno, std::generic_category()};
            return std::nullopt;
        }
    }
}

} // namespace ByteKit
