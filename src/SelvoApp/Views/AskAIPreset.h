#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace SelvoApp {

// The requests the Ask an AI sheet offers, in the picker's order; the raw value is the picker's title.
enum class AskAIPreset { album, story, portraits, bursts, custom };

inline constexpr std::array<AskAIPreset, 5> allAskAIPresets{AskAIPreset::album, AskAIPreset::story,
                                                            AskAIPreset::portraits, AskAIPreset::bursts,
                                                            AskAIPreset::custom};

std::string_view toRaw(AskAIPreset preset);
template <class Enumeration>
std::optional<Enumeration> fromRaw(std::string_view raw);
// Exact match, letter case included.
template <>
std::optional<AskAIPreset> fromRaw<AskAIPreset>(std::string_view raw);

// What the service is asked: the preset's request, or for `custom` the user's own words unchanged.
std::string requestText(AskAIPreset preset, const std::string& custom);

} // namespace SelvoApp
