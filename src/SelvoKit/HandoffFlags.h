#pragma once

#include "SelvoKit/HandoffPaths.h"
#include "SelvoKit/Rating.h"
#include "SelvoKit/Shot.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace SelvoKit::Handoff {

// The hidden file the Lightroom Classic plug-in reads the marks from.
inline constexpr std::string_view flagsListName = ".lumivex-selvo-flags.txt";

struct FlagsListResult {
    std::int64_t shots = 0;   // rated shots listed
    std::int64_t leftOut = 0; // files left out because their path holds a tab or a line feed

    bool operator==(const FlagsListResult&) const = default;
};

// Replaces the flags file in `folder` (the root when none is given) with a header line and one line per file
// of every rated shot: flag (1, -1 or 0), stars, label and path, separated by tabs. Paths are relative to the
// root, or, for files that `placed` puts elsewhere (the copies), the placed file's path relative to `folder`.
// Throws std::system_error when the file cannot be written; the earlier one then stays as it was.
FlagsListResult writeFlagsList(const std::vector<Shot>& shots, const RatingsMap& ratings,
                               const std::filesystem::path& root,
                               const std::optional<std::filesystem::path>& folder = std::nullopt,
                               const Placements& placed = {});

} // namespace SelvoKit::Handoff
