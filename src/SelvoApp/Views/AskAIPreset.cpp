/*
 * Answers lookups on a preset from one table: its title, the preset behind a title, and the text
 * to send.
 */
#include "SelvoApp/Views/AskAIPreset.h"

namespace SelvoApp {
namespace {

struct Entry {
    std::string_view raw;
    std::string_view request;
};

// entry() indexes this table with the enumerator's value, so the rows must keep the enum's order:
// bursts has the value 3 and finds the fourth row. A new preset needs its row at the same place
// and an entry in allAskAIPresets, which fromRaw() searches.
constexpr std::array<Entry, 5> entries{{
    {"Best for an album",
     "The best photos of this shoot for an album: strong moments, good light, sharp where it matters, and variety."},
    {"Tell the story", "A set that tells the story of this shoot from start to finish, without near-duplicates."},
    {"Strongest portraits", "The strongest portraits: expression, eyes open and sharp, flattering light."},
    {"Best of each burst", "For each group of near-identical frames, the single best frame."},
    {"My own words", ""},
}};

const Entry& entry(AskAIPreset preset) { return entries[static_cast<std::size_t>(preset)]; }

} // namespace

std::string_view toRaw(AskAIPreset preset) { return entry(preset).raw; }

template <>
std::optional<AskAIPreset> fromRaw<AskAIPreset>(std::string_view raw) {
    for (const auto preset : allAskAIPresets) {
        if (toRaw(preset) == raw) return preset;
    }
    return std::nullopt;
}

std::string requestText(AskAIPreset preset, const std::string& custom) {
    return preset == AskAIPreset::custom ? custom : std::string(entry(preset).request);
}

} // namespace SelvoApp
