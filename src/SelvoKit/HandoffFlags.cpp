/*
 * Builds the whole flags list in memory and writes it in a single atomic step, so a failure on the
 * way never leaves half a list.
 */
#include "SelvoKit/HandoffFlags.h"

#include "ByteKit/AtomicFile.h"
#include "SelvoKit/FileError.h"

#include <string>

namespace SelvoKit::Handoff {
namespace {

constexpr std::string_view header =
    "# Lumivex Selvo picks and rejects, for the Lightroom Classic plug-in. Safe to delete.\n";

std::string_view flagValue(Rating::Flag flag) {
    switch (flag) {
    case Rating::Flag::pick:
        return "1";
    case Rating::Flag::reject:
        return "-1";
    // A shot with stars or a label but no flag still gets its line, with 0 in the first field.
    case Rating::Flag::none:
        break;
    }
    return "0";
}

} // namespace

FlagsListResult writeFlagsList(const std::vector<Shot>& shots, const RatingsMap& ratings,
                               const std::filesystem::path& root, const std::optional<std::filesystem::path>& folder,
                               const Placements& placed) {
    const auto listFolder = folder.value_or(root);
    FlagsListResult result;
    std::string text(header);
    for (const auto& shot : shots) {
        const auto rating = ratingOf(ratings, shot.id);
        if (rating.isEmpty()) continue;
        bool listed = false;
        for (const auto& file : shot.files) {
            const auto copy = placed.find(file);
            // Each file is looked up on its own, so one list can mix both bases: a copy at
            // /out/Day 1/A 2.CR3 with the list in /out becomes "Day 1/A 2.CR3", while a file
            // without a copy keeps its path below the root.
            const auto path = copy != placed.end() ? relativePath(copy->second, listFolder) : relativePath(file, root);
            // Such a path would break the line or its fields.
            if (path.find_first_of("\t\n") != std::string::npos) {
                ++result.leftOut;
                continue;
            }
            text += flagValue(rating.flag);
            text += '\t' + std::to_string(rating.stars) + '\t' + std::string(toRaw(rating.label)) + '\t' + path + '\n';
            listed = true;
        }
        // Counts a shot once however many lines it has, and not at all when every file was left
        // out.
        if (listed) ++result.shots;
    }
    const auto file = listFolder / flagsListName;
    const auto error =
        ByteKit::writeAtomically(file, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
    if (error) throw fileError(error, "Couldn't write", file);
    return result;
}

} // namespace SelvoKit::Handoff
