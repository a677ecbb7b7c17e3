#pragma once

#include "SelvoKit/Shot.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace SelvoKit::Handoff {

// Where the files of the shoot now lie at a destination: each source → the file there that holds its bytes.
using Placements = std::map<std::filesystem::path, std::filesystem::path>;

// A file's place in a mirror of the shoot: its path below `root` with "/" between folders ("Day 1/IMG_1.CR3"),
// or its name alone when it lies outside the root.
std::string relativePath(const std::filesystem::path& file, const std::filesystem::path& root);

// The size in bytes; 0 when it cannot be read.
std::uint64_t size(const std::filesystem::path& file);

// What the hand-off copies or moves of a shot: its files, then the existing sidecars beside them, each once.
std::vector<std::filesystem::path> handedFiles(const Shot& shot);

// True when `folder` is `root` or lies inside it, symbolic links resolved.
bool isInside(const std::filesystem::path& folder, const std::filesystem::path& root);

} // namespace SelvoKit::Handoff
