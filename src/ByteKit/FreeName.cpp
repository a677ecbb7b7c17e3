/*
 * Gives files names that nothing else holds, alone or as groups sharing one number. The search
 * first looks for a number at which all names seem free, then claims them through
 * renameWithoutReplacing, whose result decides. A group that finds a name taken midway is moved
 * back before the next number is tried.
 */
#include "ByteKit/FreeName.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>

namespace ByteKit {
namespace {

std::error_code lastError() { return {errno, std::generic_category()}; }

} // namespace

bool isTaken(const std::filesystem::path& name) {
    // A status that cannot be read counts as free; the later rename settles it.
    std::error_code ignored;
    return std::filesystem::exists(std::filesystem::symlink_status(name, ignored));
}

std::filesystem::path numberedName(const std::filesystem::path& wanted, int number) {
    if (number == 1) return wanted;
    // Only the last extension is split off: a.tar.gz with number 2 becomes a.tar 2.gz.
    const std::string name = wanted.stem().string() + " " + std::to_string(number) + wanted.extension().string();
    return wanted.parent_path() / name;
}

std::error_code renameWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
    if (errno != EINVAL) return lastError();
    // File systems without no-replace renames (some FUSE mounts): check, then rename.
    if (isTaken(to)) return std::make_error_code(std::errc::file_exists);
    return ::rename(from.c_str(), to.c_str()) == 0 ? std::error_code() : lastError();
}

std::optional<std::filesystem::path> renameToFreeName(const std::filesystem::path& from,
                                                      const std::filesystem::path& wanted, std::error_code& error) {
    const auto renamed = renameGroupToFreeNames({{from, wanted}});
    error = renamed.error;
    if (error) return std::nullopt;
    return renamed.names.front();
}

GroupRename renameGroup(const NameGroup& group, int number) {
    GroupRename result;
    // Names start as the sources and change with each rename, so they tell where the files lie on
    // every way out.
    for (const auto& [from, wanted] : group) result.names.push_back(from);
    for (std::size_t i = 0; i < group.size(); ++i) {
        const auto name = numberedName(group[i].second, number);
        if (const auto error = renameWithoutReplacing(group[i].first, name)) {
            result.error = error;
            result.failed = i;
            // Other errors undo nothing: files already renamed keep their new names.
            if (error != std::errc::file_exists) return result;
            // Taken: put back what this number took, so that the group can try the next one whole.
            while (i-- > 0) {
                // If file 2 was refused, this puts back 1 and then 0; a file that cannot go back
                // keeps its new name in the result.
                if (renameWithoutReplacing(result.names[i], group[i].first)) return result;
                result.names[i] = group[i].first;
            }
            return result;
        }
        result.names[i] = name;
    }
    return result;
}

GroupRename renameGroupToFreeNames(const NameGroup& group, int firstNumber) {
    for (int number = firstNumber;; ++number) {
        const bool allFree = std::all_of(group.begin(), group.end(),
                                         [&](const auto& file) { return !isTaken(numberedName(file.second, number)); });
        if (!allFree) continue;
        auto renamed = renameGroup(group, number);
        // Trying again is right only when every file is back at its source; a rollback that
        // stopped halfway is returned to the caller.
        const bool movedOn = renamed.error == std::errc::file_exists &&
                             std::equal(renamed.names.begin(), renamed.names.end(), group.begin(),
                                        [](const auto& name, const auto& file) { return name == file.first; });
        if (!movedOn) return renamed;
    }
}

} // namespace ByteKit
