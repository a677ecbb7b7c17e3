#pragma once

#include <filesystem>
#include <optional>
#include <system_error>

namespace ByteKit {

// The never-overwrite rule: `wanted` itself when nothing stands there, otherwise the first free name made of
// the base name, a space, 2, 3, … and the extension ("Selvo.json" → "Selvo 2.json").
std::filesystem::path freeName(const std::filesystem::path& wanted);

// Renames `from` to the first free name for `wanted`, never replacing a file even when another process races
// for the same name. Returns the name used, or nothing with `error` set.
std::optional<std::filesystem::path> renameToFreeName(const std::filesystem::path& from,
                                                      const std::filesystem::path& wanted, std::error_code& error);

} // namespace ByteKit
