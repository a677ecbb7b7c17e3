#pragma once

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <optional>
#include <string_view>

namespace SelvoKit {

// An outside AI service the user can ask, with its raw value as its id: "anthropic", "openai", "xai".
enum class AIProvider { anthropic, openai, xai };

inline constexpr std::array<AIProvider, 3> allAIProviders{AIProvider::anthropic, AIProvider::openai, AIProvider::xai};

std::string_view toRaw(AIProvider provider);
// Exact match, letter case included.
template <class Enumeration>
std::optional<Enumeration> fromRaw(std::string_view raw);
template <>
std::optional<AIProvider> fromRaw<AIProvider>(std::string_view raw);

namespace AIProviders {

inline std::string_view id(AIProvider provider) { return toRaw(provider); }
std::string_view name(AIProvider provider);         // "Claude (Anthropic)"
std::string_view company(AIProvider provider);      // "Anthropic"
std::string_view defaultModel(AIProvider provider); // "claude-sonnet-5-5"
// https addresses on the service's own hosts.
std::string_view keyPage(AIProvider provider);      // where the user makes an API key
std::string_view privacyPage(AIProvider provider);  // the service's privacy policy
std::string_view endpoint(AIProvider provider);     // where requests go

} // namespace AIProviders

// JSON: the raw value as a string; reading throws on anything else.
void to_json(nlohmann::json& json, AIProvider provider);
void from_json(const nlohmann::json& json, AIProvider& provider);

} // namespace SelvoKit
