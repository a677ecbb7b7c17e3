#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <system_error>
#include <utility>
#include <vector>

namespace ByteKit {

// True when something (a file, a folder, a link, even one that leads nowhere) stands at `name`.
bool isTaken(const std::filesystem::path& name);

// The never-overwrite rule's name `number`: `wanted` itself for 1, else the base name, a space, the number and
// the extension ("Selvo.json" → "Selvo 2.json", "Selvo 3.json", …).
std::filesystem::path numberedName(const std::filesystem::path& wanted, int number);

// Renames `from` to `to` unless something (a file, folder or link) stands there, which gives EEXIST: never
// replaces, even when another process races for the name. Returns the error, or an empty code.
std::error_code renameWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to);

// Renames `from` to the first free name for `wanted`, never replacing a file even when another process races
// for the same name. Returns the name used, or nothing with `error` set.
std::optional<std::filesystem::path> renameToFreeName(const std::filesystem::path& from,
                                                      const std::filesystem::path& wanted, std::error_code& error);

// Files that belong together (a photo, its twin, its sidecar): where each lies and the name it should take.
using NameGroup = std::vector<std::pair<std::filesystem::path, std::filesystem::path>>;

struct GroupRename {
    std::vector<std::filesystem::path> names; // where each file of the group lies now, in the group's order
    std::error_code error;                    // empty when every file was renamed
    std::size_t failed = 0;                   // with an error: the file it stopped at
};

// Renames every file of the group to its wanted name numbered `number`, so that all keep one stem. Nothing is
// replaced: when one of the names is taken, the files renamed so far go back and the error is EEXIST.
GroupRename renameGroup(const NameGroup& group, int number);

// The same under the first number from `firstNumber` on at which every name of the group is free, claimed by
// the renames themselves: a name another writer takes meanwhile moves the group on to the next number.
GroupRename renameGroupToFreeNames(const NameGroup& group, int firstNumber = 1);

} // namespace ByteKit
